// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Instances.h"

#include "app/MainForm.h"
#include "app/PrintForms.h"
#include "app/SettingsForm.h"

namespace horvane::app {

TMainForm* MainForm = nullptr;
TDM* DM = nullptr;
TPrintSelectionForm* PrintSelectionForm = nullptr;
TPrintForm* PrintForm = nullptr;
TSettingsForm* SettingsForm = nullptr;

void CreateInstances() {
  MainForm = new TMainForm();
  DM = new TDM();
  PrintSelectionForm = new TPrintSelectionForm(MainForm);
  PrintForm = new TPrintForm(MainForm);
  SettingsForm = new TSettingsForm(MainForm);
}

void DestroyInstances() {
  delete SettingsForm;
  SettingsForm = nullptr;
  delete PrintForm;
  PrintForm = nullptr;
  delete PrintSelectionForm;
  PrintSelectionForm = nullptr;
  // The window's tables go before the data module that owns their cursors.
  delete MainForm;
  MainForm = nullptr;
  delete DM;
  DM = nullptr;
}

}  // namespace horvane::app
