// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Instances.h"

#include "app/MainForm.h"
#include "data/Prompt.h"
#include "settings/SettingsNotices.h"

namespace horvane::app {

TMainForm* MainForm = nullptr;

void CreateInstances() {
  // What the settings store has to tell (a file it cannot read or write, a
  // value it will not use) reaches the user as a system message.
  SetSettingsNoticeSink([](const std::string& text) { ShowSystemMessage(text); });
  MainForm = new TMainForm();
}

void DestroyInstances() {
  delete MainForm;
  MainForm = nullptr;
  SetSettingsNoticeSink(nullptr);
}

}  // namespace horvane::app
