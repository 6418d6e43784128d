// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Employee cards and the pay period: the parameter panel's checks, the
// employee list in the combo, and Next.
#include <QComboBox>
#include <QLineEdit>

#include "app/EntryPanel.h"
#include "app/ErrorDisplay.h"
#include "app/GridPanel.h"
#include "app/MainForm.h"
#include "app/ParameterPanel.h"
#include "app/PayDateEdit.h"
#include "data/CardEntry.h"
#include "data/Prompt.h"

namespace horvane::app {

void TMainForm::EmployeeIDComboExit() {
  parameters_->MarkEmployeeRefused(false);
  if (session_.State.AddEmployee(parameters_->TakeEmployeeId())) {
    parameters_->ShowEmployeeList(session_.State.EmployeeList());
  }
}

void TMainForm::PayDateEditExit() {
  parameters_->MarkDateRefused(false);
}

void TMainForm::ParameterPanelExit() {
  if (session_.State.PayDate < kEarliestPayDate) {
    parameters_->MarkDateRefused(true);
    CurrentPrompt().Beep();
    RedirectFocus(parameters_->DateEdit());
    Abort();
  }
  const std::string id = parameters_->EmployeeId();
  if (!session_.Settings.CalculatorMode && id.empty()) {
    parameters_->MarkEmployeeRefused(true);
    CurrentPrompt().Beep();
    RedirectFocus(parameters_->EmployeeCombo());
    Abort();
  }
  const bool newCard = id != session_.State.CurrentEmployee;
  ClearSelection();
  LeaveEditMode();
  // A refused time belonged to the card that was being entered.
  if (newCard) entry_->ForgetRefusedTimes();
  ShowCard(Dm(), session_.State, id);
  grid_->Reload();
  ShowTotals();
}

void TMainForm::NextCardButtonClick() {
  FinishPendingEdit();
  parameters_->ShowEmployeeId(std::string());
  ShowLinesWithoutEmployee(Dm());
  ClearSelection();
  LeaveEditMode();
  entry_->ForgetRefusedTimes();
  grid_->Reload();
  if (session_.Settings.CalculatorMode) {
    entry_->StartEdit()->setFocus(Qt::OtherFocusReason);
  } else {
    parameters_->EmployeeCombo()->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace horvane::app
