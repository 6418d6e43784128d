// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Employee cards and the pay period: the parameter panel's checks, the
// employee list in the combo, and Next.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "app/ErrorDisplay.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/PayDateEdit.h"
#include "app/QtText.h"
#include "app/TrxGridModel.h"
#include "data/CardEntry.h"
#include "data/EmployeeId.h"
#include "data/Prompt.h"
#include "settings/CurrentSettings.h"

namespace horvane::app {
namespace {

std::chrono::year_month_day DateOf(const QDate& date) {
  return std::chrono::year_month_day{std::chrono::year{date.year()},
                                     std::chrono::month{static_cast<unsigned>(date.month())},
                                     std::chrono::day{static_cast<unsigned>(date.day())}};
}

// The ID as the combo holds it, without blanks at either end: the ID shown,
// stored, filtered and listed is one and the same.
std::string ComboId(QComboBox* combo) {
  const std::optional<std::string> stored = ToStored(combo->currentText());
  return stored ? TrimEmployeeId(*stored) : std::string();
}

}  // namespace

void TMainForm::ConnectCardHandlers() {
  // The document carries the date the edit shows.
  connect(PayDateEdit, &QDateEdit::dateChanged, this,
          [this](const QDate& date) { State.PayDate = DateOf(date); });
  connect(NextCardButton, &QAction::triggered, this, Handler(this, &TMainForm::NextCardButtonClick));
}

void TMainForm::ShowEmployeeList() {
  const QString text = EmployeeIDCombo->currentText();
  EmployeeIDCombo->clear();
  for (const std::string& id : State.EmployeeList()) EmployeeIDCombo->addItem(FromStored(id));
  EmployeeIDCombo->setEditText(text);
}

void TMainForm::EmployeeIDComboExit() {
  MarkRefused(EmployeeIDCombo, false);
  const std::string id = ComboId(EmployeeIDCombo);
  if (FromStored(id) != EmployeeIDCombo->currentText()) EmployeeIDCombo->setEditText(FromStored(id));
  if (State.AddEmployee(id)) ShowEmployeeList();
}

void TMainForm::PayDateEditExit() {
  MarkRefused(PayDateEdit, false);
}

void TMainForm::ParameterPanelExit() {
  if (State.PayDate < kEarliestPayDate) {
    MarkRefused(PayDateEdit, true);
    CurrentPrompt().Beep();
    RedirectFocus(PayDateEdit);
    Abort();
  }
  const std::string id = ComboId(EmployeeIDCombo);
  if (!CurrentSettings().CalculatorMode && id.empty()) {
    MarkRefused(EmployeeIDCombo, true);
    CurrentPrompt().Beep();
    RedirectFocus(EmployeeIDCombo);
    Abort();
  }
  const bool newCard = id != State.CurrentEmployee;
  ClearSelection();
  LeaveEditMode();
  if (newCard) ForgetRefusedTimes();
  ShowCard(*DM, State, id);
  TrxGridModel->Reload();
  ShowTotals();
}

void TMainForm::ForgetRefusedTimes() {
  // A refused time belonged to the card that was being entered.
  // Emptying a refused edit forgets its refusal (the edits' own rule).
  for (QLineEdit* edit : {StartTimeEdit, StopTimeEdit}) {
    if (!FieldHelpButtonOf(edit)->isHidden()) edit->clear();
    ForgetRefusal(edit);
  }
}

void TMainForm::NextCardButtonClick() {
  FinishPendingEdit();
  EmployeeIDCombo->setEditText(QString());
  ShowLinesWithoutEmployee(*DM);
  ClearSelection();
  LeaveEditMode();
  ForgetRefusedTimes();
  TrxGridModel->Reload();
  if (CurrentSettings().CalculatorMode) {
    StartTimeEdit->setFocus(Qt::OtherFocusReason);
  } else {
    EmployeeIDCombo->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace horvane::app
