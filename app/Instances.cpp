// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Instances.h"

#include "data/Prompt.h"
#include "app/MainForm.h"
#include "settings/SettingsNotices.h"

namespace horvane::app {

TMainForm* MainForm = nullptr;
TDM* DM = nullptr;

void CreateInstances() {
  // What the settings store has to tell (a file it cannot read or write, a
  // value it will not use) reaches the user as a system message.
  SetSettingsNoticeSink([](const std::string& text) { ShowSystemMessage(text); });
  MainForm = new TMainForm();
  DM = new TDM();
}

void DestroyInstances() {
  // The window's tables go before the data module that owns their cursors.
  delete MainForm;
  MainForm = nullptr;
  delete DM;
  DM = nullptr;
  SetSettingsNoticeSink(nullptr);
}

}  // namespace horvane::app
