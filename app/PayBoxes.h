// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TPayBoxes: the pay of the current card beside its totals (regular,
// overtime and unpaid break hours, gross pay) and the batch's gross pay,
// in read-only boxes the tab key passes by. The entry panel holds them and
// shows them only while some employee has a rate.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace horvane::app {

// What the boxes show, as text: hours in the result units in force, money
// in the locale's currency format (print::CurrencyText).
struct TPayTexts {
  QString Regular;
  QString Overtime;
  QString Breaks;
  QString Gross;
  QString BatchGross;
};

class TPayBoxes final : public QWidget {
  Q_OBJECT

 public:
  explicit TPayBoxes(QWidget* parent);

  void Show(const TPayTexts& texts);

 private:
  QLineEdit* regular_ = nullptr;
  QLineEdit* overtime_ = nullptr;
  QLineEdit* breaks_ = nullptr;
  QLineEdit* gross_ = nullptr;
  QLineEdit* batchGross_ = nullptr;
};

}  // namespace horvane::app
