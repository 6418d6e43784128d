// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TParameterPanel: the pay period ending date and the employee ID, across
// the top of the main window.
//
// The panel shows what the window gives it (the date, the employee list)
// and answers what the operator typed (EmployeeId); the checks on leaving
// it are the window's, which owns the document. The date edit and the
// combo are reached for focus moves only.
#pragma once

#include <QFrame>
#include <chrono>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace horvane::app {

class TPayDateEdit;

class TParameterPanel final : public QFrame {
  Q_OBJECT

 public:
  explicit TParameterPanel(QWidget* parent);

  TPayDateEdit* DateEdit() const { return payDateEdit_; }
  QComboBox* EmployeeCombo() const { return employeeCombo_; }

  void ShowDate(std::chrono::year_month_day date);
  // Yesterday, at this time of day.
  void ShowYesterday();
  // The combo's list; the text typed stays.
  void ShowEmployeeList(const std::vector<std::string>& ids);
  // The list and the text both go.
  void ClearEmployees();
  // The ID typed, as stored text without blanks at either end ("" for text
  // the table cannot hold).
  std::string EmployeeId() const;
  // The same, and the combo then shows it so.
  std::string TakeEmployeeId();
  void ShowEmployeeId(const std::string& id);

  void MarkDateRefused(bool refused);
  void MarkEmployeeRefused(bool refused);

  // In calculator mode the combo and its caption are out of reach; what is
  // typed in the combo stays.
  void SetCalculatorMode(bool on);

 signals:
  void DateChanged(std::chrono::year_month_day date);

 private:
  QLabel* payDateLabel_ = nullptr;
  TPayDateEdit* payDateEdit_ = nullptr;
  QLabel* employeeCaption_ = nullptr;
  QComboBox* employeeCombo_ = nullptr;
};

}  // namespace horvane::app
