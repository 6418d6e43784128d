// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Dialogs never narrower than their title.
//
// A desktop draws a window's title in its title bar beside the window's
// icon and its buttons, and cuts the title short when the window is
// narrower ("Confir...ction"). Qt's message box reserves only a little room
// for that; these give it, and any dialog, the room the title needs.
#pragma once

class QMessageBox;
class QWidget;

namespace horvane::app {

// The least width at which a title bar shows `window`'s title whole: the
// title in a bold face as large as the application's, and room for the
// icon and three buttons.
int TitleBarWidth(const QWidget* window);

// A message box sizes itself from its layout whenever it is shown; its
// layout gets a strut as wide as the title needs. Call once the box has its
// title, text and buttons.
void KeepTitleWhole(QMessageBox& box);

// Any other dialog: its least width covers its title.
void KeepTitleWhole(QWidget* dialog);

}  // namespace horvane::app
