// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's long-lived objects, reached by these names from everywhere.
//
// CreateInstances makes them in this order: the main window, the data
// module, the report options dialog, the report and the settings dialog.
// The main window is made before the data module, so nothing in its
// construction may touch DM; it first does when it is shown.
#pragma once

#include "data/DM.h"

namespace horvane::app {

class TMainForm;
class TPrintSelectionForm;
class TPrintForm;
class TSettingsForm;

extern TMainForm* MainForm;
extern TDM* DM;
extern TPrintSelectionForm* PrintSelectionForm;
extern TPrintForm* PrintForm;
extern TSettingsForm* SettingsForm;

void CreateInstances();
// Destroys them again, the settings dialog first, the main window last.
void DestroyInstances();

}  // namespace horvane::app
