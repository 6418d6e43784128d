// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TPayBoxes: the pay of the current card beside its totals (regular,
// overtime and unpaid break hours, gross pay) and the batch's gross pay,
// in read-only boxes the tab key passes by. They are rows of the entry
// panel's own grid, so that they line up with the totals, and show only
// while some employee has a rate.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QGridLayout;
class QLineEdit;
class QWidget;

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

class TPayBoxes final : public QObject {
  Q_OBJECT

 public:
  // Labels and boxes of `panel`, in `layout` from `row` on (label in
  // column 0, box in column 1); hidden until Show.
  TPayBoxes(QWidget* panel, QGridLayout* layout, int row);

  // The rows they take.
  static constexpr int kRows = 5;

  void Show(const TPayTexts& texts);
  void Hide();

 private:
  void SetVisible(bool on);

  QLineEdit* regular_ = nullptr;
  QLineEdit* overtime_ = nullptr;
  QLineEdit* breaks_ = nullptr;
  QLineEdit* gross_ = nullptr;
  QLineEdit* batchGross_ = nullptr;
  std::vector<QWidget*> widgets_;
};

}  // namespace horvane::app
