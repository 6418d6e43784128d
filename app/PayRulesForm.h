// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TPayRulesForm: the pay rules dialog.
//
// It edits the pay rules it is given and answers the rules to be in force
// when it closes (Edit): the unpaid break, daily and weekly overtime and
// the overtime multiplier. A threshold is typed in hours ("8", "7.5" or
// "7:30"), the break in minutes, the multiplier as an exact decimal. OK
// with a value the rules cannot hold says which one and keeps the dialog
// open with everything typed; Cancel and Escape answer the rules as they
// came.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "data/PayRules.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace horvane::app {

class TPayRulesForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TPayRulesForm(QWidget* parent = nullptr);

  struct TAnswer {
    TPayRules values;
    // True after OK: the values differ from those given or not, they are
    // what the operator confirmed.
    bool confirmed = false;
  };
  TAnswer Edit(const TPayRules& rules);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowValues(const TPayRules& rules);
  void EnableEdits();
  // The rules the dialog shows, or nothing after saying what is wrong (the
  // focus then on the field at fault).
  std::optional<TPayRules> DialogValues();
  void OKButtonClick();

  QCheckBox* breakCheck_ = nullptr;
  QLineEdit* breakAfterEdit_ = nullptr;
  QLineEdit* breakMinutesEdit_ = nullptr;
  QCheckBox* dailyCheck_ = nullptr;
  QLineEdit* dailyEdit_ = nullptr;
  QCheckBox* periodCheck_ = nullptr;
  QLineEdit* periodEdit_ = nullptr;
  QLineEdit* multiplierEdit_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  TPayRules answer_;
};

// "8", "7.5", "7.25" or "7:30" -> minutes; nothing for text that is not a
// whole number of minutes in hours.
std::optional<std::int32_t> ParseRuleHours(const QString& text);
// Minutes as ParseRuleHours reads them: "8" for whole hours, else "7:30".
QString RuleHoursText(std::int32_t minutes);

}  // namespace horvane::app
