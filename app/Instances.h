// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's long-lived objects, made by the entry point.
//
// CreateInstances makes the main window and then the data module. The main
// window is made before the data module, so nothing in its construction
// may touch DM; it first does when it is shown. The window owns everything
// else it shows (the report options, the printer, the settings dialog
// while it is open); no other window reaches it through these names.
#pragma once

#include "data/DM.h"

namespace horvane::app {

class TMainForm;

extern TMainForm* MainForm;
extern TDM* DM;

void CreateInstances();
// Destroys them again, the main window first.
void DestroyInstances();

}  // namespace horvane::app
