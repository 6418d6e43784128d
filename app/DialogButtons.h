// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The OK, Cancel and Help row the program's dialogs end with.
#pragma once

class QDialogButtonBox;
class QPushButton;
class QWidget;

namespace horvane::app {

struct TDialogButtons {
  QDialogButtonBox* Box;
  QPushButton* Ok;      // "OKButton", the default button
  QPushButton* Cancel;  // "CancelButton"
  QPushButton* Help;    // "HelpButton"
};

// The row, in the platform's order, for the dialog `parent`; the caller
// places Box and connects the buttons.
TDialogButtons MakeDialogButtons(QWidget* parent);

}  // namespace horvane::app
