// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TPayRatesForm: the pay rates dialog.
//
// A table of the employee list, one row an employee (the ID in the row's
// header), with the hourly rate in its one column: "18.50", or empty for
// an employee paid nothing (hours only). The keyboard reaches every rate:
// typing or F2 edits the cell, Tab and the arrows move, Enter closes the
// cell and then answers OK. OK with an amount that is no rate names the
// employee and keeps the dialog open with everything typed; Cancel and
// Escape answer the rates as they came.
#pragma once

#include <QDialog>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTableWidget;

namespace horvane::app {

class TPayRatesForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TPayRatesForm(QWidget* parent = nullptr);

  using TRates = std::map<std::string, std::int64_t>;
  struct TAnswer {
    TRates values;
    bool confirmed = false;
  };
  // `employees` (stored text, in the list's order) with `rates` (stored
  // ID -> cents). A rate of an employee the list no longer holds is
  // answered as it came: it is not the dialog's to drop.
  TAnswer Edit(const std::vector<std::string>& employees, const TRates& rates);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The rates the table shows, or nothing after saying which is wrong
  // (the cell at fault then current).
  std::optional<TRates> DialogValues();
  void OKButtonClick();

  QTableWidget* table_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  std::vector<std::string> employees_;
  TRates given_;
  TRates answer_;
};

}  // namespace horvane::app
