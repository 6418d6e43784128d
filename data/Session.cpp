// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Session.h"

namespace horvane {

TSession::TSession(TSettingsLinesStore& settingsLines)
    : context_{Dm, State, settingsLines, Settings, &Pay} {
  Dm.CurrentEmployee = [this] { return State.CurrentEmployee; };
  Dm.Settings = &Settings;
}

}  // namespace horvane
