// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Instances.h"

#include "app/MainForm.h"
#include "app/PrintForms.h"
#include "app/SettingsForm.h"
#include "data/Prompt.h"
#include "settings/CurrentSettings.h"
#include "settings/SettingsNotices.h"

namespace horvane::app {

TMainForm* MainForm = nullptr;
TDM* DM = nullptr;
TPrintSelectionForm* PrintSelectionForm = nullptr;
TPrintForm* PrintForm = nullptr;
TSettingsForm* SettingsForm = nullptr;

void CreateInstances() {
  // What the settings store has to tell (a file it cannot read or write, a
  // value it will not use) reaches the user as a system message.
  SetSettingsNoticeSink([](const std::string& text) { ShowSystemMessage(text); });
  MainForm = new TMainForm();
  DM = new TDM();
  DM->Settings = &CurrentSettings();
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
  SetSettingsNoticeSink(nullptr);
}

}  // namespace horvane::app
