// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/DialogButtons.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace horvane::app {

// The buttons are added as OK, Cancel, Help, but the box lays them out in the platform's order;
// each pointer is returned for the caller to connect.
TDialogButtons MakeDialogButtons(QWidget* parent) {
  auto* box = new QDialogButtonBox(parent);
  TDialogButtons buttons{box, box->addButton(QDialogButtonBox::Ok),
                         box->addButton(QDialogButtonBox::Cancel),
                         box->addButton(QDialogButtonBox::Help)};
  buttons.Ok->setObjectName("OKButton");
  buttons.Cancel->setObjectName("CancelButton");
  buttons.Help->setObjectName("HelpButton");
  // The default button is the one Enter presses in the dialog.
  buttons.Ok->setDefault(true);
  return buttons;
}

}  // namespace horvane::app
