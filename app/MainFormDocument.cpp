// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// New, Open and Save as the window runs them: the document code decides,
// the window then shows the document (pay date, employee list, caption,
// totals, the grid) and puts the focus where the operator goes next.
#include <QAction>
#include <QComboBox>
#include <QTableView>

#include "app/ErrorDisplay.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/PayDateEdit.h"
#include "app/PrintForms.h"
#include "app/QtText.h"
#include "app/SettingsForm.h"
#include "app/TrxGridModel.h"
#include "data/DocumentCommands.h"
#include "print/PrintRun.h"
#include "settings/CurrentSettings.h"

namespace horvane::app {
namespace {

QDate QDateOf(std::chrono::year_month_day date) {
  return QDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
               static_cast<int>(static_cast<unsigned>(date.day())));
}

}  // namespace

void TMainForm::ConnectDocumentHandlers() {
  for (QAction* action : {NewButton, NewMenu}) {
    connect(action, &QAction::triggered, this, Handler(this, &TMainForm::NewButtonClick));
  }
  for (QAction* action : {OpenButton, OpenMenu}) {
    connect(action, &QAction::triggered, this, Handler(this, &TMainForm::OpenButtonClick));
  }
  for (QAction* action : {SaveButton, SaveMenu}) {
    connect(action, &QAction::triggered, this, Handler(this, &TMainForm::SaveButtonClick));
  }
  for (QAction* action : {PrintButton, PrintMenu}) {
    connect(action, &QAction::triggered, this, Handler(this, &TMainForm::PrintButtonClick));
  }
}

void TMainForm::SetCaption(const QString& caption) {
  // Qt puts the desktop's mark for unsaved changes in place of "[*]" while
  // the window is modified, and drops the placeholder otherwise.
  const QString title = caption + QStringLiteral("[*]");
  if (windowTitle() != title) setWindowTitle(title);
  ShowModified();
}

void TMainForm::ShowCaption() {
  SetCaption(FromUtf8(State.Caption()));
}

void TMainForm::ShowModified() {
  const bool modified = DM && DM->Modified;
  if (isWindowModified() != modified) setWindowModified(modified);
}

void TMainForm::ShowLoadedDocument() {
  PayDateEdit->setDate(QDateOf(State.PayDate));
  ShowEmployeeList();
  ClearSelection();
  TrxGridModel->Reload();
}

void TMainForm::NewButtonClick() {
  TDocumentContext context = DocumentContext();
  const TNewResult result = NewCommand(context);
  if (result == TNewResult::Stopped) return;
  if (result == TNewResult::ClearedEmployees) {
    EmployeeIDCombo->clear();
    EmployeeIDCombo->setEditText(QString());
  }
  ClearSelection();
  TrxGridModel->Reload();
  ShowTotals();
  // The new period has no file yet.
  ShowCaption();
  PayDateEdit->setFocus(Qt::OtherFocusReason);
  SyncSettingMenus();
}

void TMainForm::ApplyDocumentSettings() {
  SettingsForm->LoadSettings("Current");
  ApplySettingsInForce();
  ApplyCaptionFont();
}

void TMainForm::ShowOpenedDocument() {
  // Settings first: the masks, the rounding and the calculator mode in
  // force decide how the next line is read and where the focus goes.
  ApplyDocumentSettings();
  ShowLoadedDocument();
  ShowCaption();
  ShowTotals();
  FocusAfterOpen();
}

void TMainForm::FocusAfterOpen() {
  if (CurrentSettings().CalculatorMode) {
    PayDateEdit->setFocus(Qt::OtherFocusReason);
  } else {
    EmployeeIDCombo->setFocus(Qt::OtherFocusReason);
  }
}

void TMainForm::OpenButtonClick() {
  TDocumentContext context = DocumentContext();
  if (OpenCommand(context)) ShowOpenedDocument();
  ShowCaption();
  SyncSettingMenus();
}

void TMainForm::SaveButtonClick() {
  TDocumentContext context = DocumentContext();
  SaveCommand(context);
  ShowCaption();
}

void TMainForm::PrintButtonClick() {
  RunPrintReport(*PrintSelectionForm, *PrintForm, *DM, State, CurrentSettings());
}

}  // namespace horvane::app
