// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's long-lived objects, made by the entry point.
//
// The main window owns the session (the data module, the document and the
// settings in force) and everything it shows (the report options, the
// printer, the settings dialog while it is open); no other window reaches
// any of it through a name here. The time card tables are opened when the
// window is first shown.
#pragma once

namespace horvane::app {

class TMainForm;

extern TMainForm* MainForm;

void CreateInstances();
// Destroys it again.
void DestroyInstances();

}  // namespace horvane::app
