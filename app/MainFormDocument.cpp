// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// New, Open and Save as the window runs them: the document code decides,
// the window then shows the document (pay date, employee list, caption,
// totals, the grid) and puts the focus where the operator goes next.
#include <QComboBox>

#include "app/CardHistory.h"
#include "app/ErrorDisplay.h"
#include "app/GridPanel.h"
#include "app/MainForm.h"
#include "app/ParameterPanel.h"
#include "app/PayDateEdit.h"
#include "app/PrintForms.h"
#include "app/QtText.h"
#include "data/DocumentCommands.h"
#include "print/PrintRun.h"
#include "settings/SettingsFile.h"

namespace horvane::app {

void TMainForm::SetCaption(const QString& caption) {
  // Qt puts the desktop's mark for unsaved changes in place of "[*]" while
  // the window is modified, and drops the placeholder otherwise.
  const QString title = caption + QStringLiteral("[*]");
  if (windowTitle() != title) setWindowTitle(title);
  ShowModified();
}

void TMainForm::ShowCaption() {
  SetCaption(FromUtf8(session_.State.Caption()));
}

void TMainForm::ShowModified() {
  const bool modified = Dm().Modified;
  if (isWindowModified() != modified) setWindowModified(modified);
}

void TMainForm::NewButtonClick() {
  TDocumentContext& context = DocumentContext();
  // The lines are kept before New asks anything: afterwards they are gone.
  TCardStep step = BeginRenewStep(Dm(), session_.State, "New", true);
  TDocumentState::TFileMark left;
  const TNewResult result = NewCommand(context, &left);
  history_->MarkSaved();
  if (result == TNewResult::Stopped) return;
  FinishRenewStep(step, Dm(), session_.State, left);
  KeepStep(std::move(step));
  if (result == TNewResult::ClearedEmployees) parameters_->ClearEmployees();
  ClearSelection();
  grid_->Reload();
  ShowTotals();
  // The new period has no file yet.
  ShowCaption();
  parameters_->DateEdit()->setFocus(Qt::OtherFocusReason);
  ApplySettingsInForce();
}

void TMainForm::ShowOpenedDocument() {
  // Settings first: the masks, the rounding and the calculator mode the
  // document brought decide how the next line is read and where the focus
  // goes.
  ApplySettingsInForce();
  ApplyCaptionFont();
  // Another document's steps cannot be undone on this one.
  history_->Forget();
  parameters_->ShowDate(session_.State.PayDate);
  parameters_->ShowEmployeeList(session_.State.EmployeeList());
  ClearSelection();
  grid_->Reload();
  ShowCaption();
  ShowTotals();
  if (session_.Settings.CalculatorMode) {
    parameters_->DateEdit()->setFocus(Qt::OtherFocusReason);
  } else {
    parameters_->EmployeeCombo()->setFocus(Qt::OtherFocusReason);
  }
}

void TMainForm::OpenButtonClick() {
  TDocumentContext& context = DocumentContext();
  if (OpenCommand(context)) {
    ShowOpenedDocument();
  } else {
    // The changed work may have been saved before the open was given up.
    history_->MarkSaved();
  }
  ShowCaption();
  ApplySettingsInForce();
}

void TMainForm::SaveButtonClick() {
  TDocumentContext& context = DocumentContext();
  SaveCommand(context);
  history_->MarkSaved();
  ShowCaption();
}

void TMainForm::PrintButtonClick() {
  RunPrintReport(*printOptions_, *printForm_, Dm(), session_.State, session_.Settings,
                 &session_.Pay);
}

}  // namespace horvane::app
