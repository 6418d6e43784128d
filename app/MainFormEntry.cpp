// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Time entry: leaving and entering the start and stop edits, posting a
// line, edit mode, Clear. The focus rules of the whole window live here
// too, since posting hangs on where the focus goes.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

#include "app/EntryPanel.h"
#include "app/ErrorDisplay.h"
#include "app/GridPanel.h"
#include "app/MainForm.h"
#include "app/ParameterPanel.h"
#include "app/PayDateEdit.h"
#include "app/QtText.h"
#include "app/TypedTime.h"
#include "data/CardEntry.h"
#include "data/DM.h"
#include "data/Prompt.h"
#include "time/TimeUtils.h"

namespace horvane::app {
namespace {

bool Inside(const QWidget* widget, const QWidget* container) {
  return widget && container && (widget == container || container->isAncestorOf(widget));
}

}  // namespace

void TMainForm::RedirectFocus(QWidget* to) {
  redirecting_ = true;
  to->setFocus(Qt::OtherFocusReason);
  redirecting_ = false;
}

void TMainForm::FocusChanged(QWidget* from, QWidget* to) {
  // Only moves inside this window count: a message box or another window
  // taking the focus, and the focus coming back from it, are no exit and
  // no entry.
  if (redirecting_ || !to || to->window() != this) return;
  if (from && from->window() != this) return;
  // Nor does the menu bar: Alt or a menu's letter lends it the focus and it
  // gives it back when the menu closes, so a field is neither left nor
  // entered by opening a menu (an empty employee would be refused, a stop
  // time posted, by just looking at the File menu).
  if (qobject_cast<QMenuBar*>(to) || qobject_cast<QMenuBar*>(from)) return;
  QLineEdit* start = entry_->StartEdit();
  QLineEdit* stop = entry_->StopEdit();
  RunHandler([&] {
    if (from == start) StartTimeEditExit(to);
    if (from == stop) StopTimeEditExit(to);
    // The exit handlers may have sent the focus elsewhere.
    QWidget* now = QApplication::focusWidget();
    if (now != to) return;
    if (Inside(from, grid_->Grid()) && !Inside(to, grid_->Grid())) TrxGridExit(to);
    if (Inside(from, entry_) && !Inside(to, entry_)) DataEntryPanelExit();
    if (Inside(from, parameters_->EmployeeCombo()) && !Inside(to, parameters_->EmployeeCombo())) {
      EmployeeIDComboExit();
    }
    if (Inside(from, parameters_->DateEdit()) && !Inside(to, parameters_->DateEdit())) {
      PayDateEditExit();
    }
    if (Inside(from, parameters_) && !Inside(to, parameters_)) ParameterPanelExit();
    if (QApplication::focusWidget() != to) return;
    if (to == start) StartTimeEditEnter();
    if (to == stop) StopTimeEditEnter();
  });
}

void TMainForm::LoadSelectedLine() {
  StandOnSelectedLine();
  const TLineTexts line = CurrentLineTexts(Dm());
  entry_->ShowLine(FromStored(line.Start), FromStored(line.Stop), FromStored(line.Elapsed));
  loadedRecord_ = Dm().TimeTrxRecordNumber->AsInteger();
  // Typing replaces a loaded time rather than running into a full mask.
  if (QWidget* focused = QApplication::focusWidget();
      focused == entry_->StartEdit() || focused == entry_->StopEdit()) {
    static_cast<QLineEdit*>(focused)->selectAll();
  }
}

void TMainForm::LeaveEditMode() {
  if (!InEditMode() && !entry_->ShowsLine()) return;
  loadedRecord_ = 0;
  entry_->HideLine();
}

void TMainForm::TimeEditEscape() {
  // Out of edit mode; the line stays as it is stored, and the edits are
  // ready for a new line.
  ClearSelection();
  LeaveEditMode();
  EnableLineCommands(false);
  RedirectFocus(entry_->StartEdit());
}

void TMainForm::RefuseKey() {
  CurrentPrompt().Beep();
  statusBar()->showMessage(TimeTypingHint(session_.Settings.EntryUnits, session_.Settings.Clock24),
                           kKeyHintMs);
}

std::string TMainForm::TypedTimeText(const QLineEdit* edit) const {
  return ToUtf8(
      WidenHourWithHalf(edit->text(), session_.Settings.EntryUnits, session_.Settings.Clock24));
}

void TMainForm::StartTimeEditEnter() {
  if (SelectedLineCount() == 1) {
    LoadSelectedLine();
  } else {
    LeaveEditMode();
    entry_->EmptyTimes();
  }
}

void TMainForm::StopTimeEditEnter() {
  const int selected = SelectedLineCount();
  if (selected == 0) {
    entry_->StopEdit()->clear();
  } else if (selected == 1 && SelectedRecordNumber() != loadedRecord_) {
    // The edits show the line the stop edit will rewrite, never the texts
    // of another one.
    LoadSelectedLine();
  }
}

void TMainForm::StartTimeEditExit(QWidget* to) {
  QLineEdit* start = entry_->StartEdit();
  // Checked only on the way to the stop edit.
  if (to != entry_->StopEdit()) return;
  std::string text = TypedTimeText(start);
  if (TimeUtils(TimeSettingsOf(session_.Settings)).NormalizeTimeText(text)) {
    start->setText(FromUtf8(text));
    entry_->ShowRefused(start, false);
  } else {
    entry_->ShowRefused(start, true);
    RedirectFocus(start);
  }
}

void TMainForm::StopTimeEditExit(QWidget* to) {
  QLineEdit* start = entry_->StartEdit();
  QLineEdit* stop = entry_->StopEdit();
  if (to == entry_->HelpButtonOf(stop)) return;
  // Two empty edits hold no line: on the 24-hour clock they would read as
  // a line from midnight to midnight that nobody typed.
  if (start->text().isEmpty() && stop->text().isEmpty()) return;
  std::string text = TypedTimeText(stop);
  if (!TimeUtils(TimeSettingsOf(session_.Settings)).NormalizeTimeText(text)) {
    entry_->ShowRefused(stop, true);
    RedirectFocus(stop);
    return;
  }
  stop->setText(FromUtf8(text));
  entry_->ShowRefused(stop, false);
  // An error here (a start text that cannot be read) is shown and ends the
  // handler: nothing is posted and the focus goes on where it was going.
  PostTimeLine();
  // Back to the start edit, as if the focus had never gone elsewhere; its
  // enter handler empties both edits for the next line.
  RedirectFocus(start);
  StartTimeEditEnter();
}

void TMainForm::PostTimeLine() {
  const bool editing = SelectedLineCount() == 1;
  // The edit goes to the line selected in the grid.
  if (editing) StandOnSelectedLine();
  // A start time never checked (the stop edit was reached another way)
  // goes as typed, but for an hour with AM or PM, which is widened as on
  // every other route.
  KeepStep(PostLineStep(Dm(), session_.State, TypedTimeText(entry_->StartEdit()),
                        ToUtf8(entry_->StopEdit()->text()), TimeSettingsOf(session_.Settings),
                        editing));
  ShowTotals();
  ClearSelection();
  LeaveEditMode();
  EnableLineCommands(false);
  ShowModified();
}

void TMainForm::FinishPendingEdit() {
  horvane::FinishPendingEdit(Dm());
}

void TMainForm::DataEntryPanelExit() {
  FinishPendingEdit();
}

void TMainForm::ClearButtonClick() {
  // Pay-period work goes only on an explicit Yes; No, Escape and the close
  // button keep every line.
  if (const std::string question = ClearQuestion(Dm(), session_.State);
      !question.empty() && !ConfirmAction(question)) {
    entry_->StartEdit()->setFocus(Qt::OtherFocusReason);
    return;
  }
  ClearSelection();
  LeaveEditMode();
  EnableLineCommands(false);
  TCardStep step = BeginRenewStep(Dm(), session_.State, "Clear", false);
  const bool askBatch = ClearLines(Dm(), session_.State);
  if (askBatch && AskYesNo("Clear Batch Total?", TMsgResult::Yes)) session_.State.BatchTotal = 0;
  FinishRenewStep(step, Dm(), session_.State);
  KeepStep(std::move(step));
  ShowTotals();
  ShowModified();
  entry_->StartEdit()->setFocus(Qt::OtherFocusReason);
}

}  // namespace horvane::app
