// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/DestinationDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace horvane::print {

// Builds a modal dialog with one group of two radio buttons, Screen checked from the start, over
// an OK/Cancel box; OK accepts and Cancel rejects. The object names let code find these widgets by
// name, and the public button pointers are what Ask reads afterwards.
TDestinationDialog::TDestinationDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("DestinationDialog");
  setWindowTitle(QStringLiteral("Print"));
  setModal(true);
  auto* group = new QGroupBox(QStringLiteral("Send the report to"), this);
  ScreenButton = new QRadioButton(QStringLiteral("&Screen (preview)"), group);
  ScreenButton->setObjectName("ScreenButton");
  ScreenButton->setChecked(true);
  PrinterButton = new QRadioButton(QStringLiteral("&Printer"), group);
  PrinterButton->setObjectName("PrinterButton");
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(ScreenButton);
  groupLayout->addWidget(PrinterButton);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
}

// Runs the modal loop; any ending other than Accepted, such as Cancel or closing the window,
// answers Cancelled. Otherwise the answer is Printer only when its button is checked, so the
// default Screen stands when the user just presses OK.
TDestination TDestinationDialog::Ask() {
  if (exec() != QDialog::Accepted) return TDestination::Cancelled;
  return PrinterButton->isChecked() ? TDestination::Printer : TDestination::Screen;
}

}  // namespace horvane::print
