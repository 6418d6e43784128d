// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where a report goes: the screen (a preview, the default) or the printer.
#pragma once

#include <QDialog>

class QRadioButton;

namespace horvane::print {

enum class TDestination { Cancelled, Screen, Printer };

class TDestinationDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit TDestinationDialog(QWidget* parent = nullptr);

  QRadioButton* ScreenButton = nullptr;
  QRadioButton* PrinterButton = nullptr;

  // Shows the dialog modally and answers the choice.
  TDestination Ask();
};

}  // namespace horvane::print
