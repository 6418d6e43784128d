// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Time entry: the start and stop edits, posting a line, Clear, and the
// field-help buttons. The focus rules live here too, since posting hangs on
// where the focus goes.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

#include "app/ErrorDisplay.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/PayDateEdit.h"
#include "app/QtText.h"
#include "app/RefusedColours.h"
#include "app/TrxGridModel.h"
#include "app/TypedTime.h"
#include "data/CardEntry.h"
#include "data/Prompt.h"
#include "settings/CurrentSettings.h"
#include "time/TimeUtils.h"

namespace horvane::app {
namespace {

bool Inside(const QWidget* widget, const QWidget* container) {
  return widget && container && (widget == container || container->isAncestorOf(widget));
}

}  // namespace

void TMainForm::ConnectEntryHandlers() {
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* from, QWidget* to) { FocusChanged(from, to); });
  StartTimeEdit->installEventFilter(this);
  StopTimeEdit->installEventFilter(this);
  TrxGrid->installEventFilter(this);
  connect(ClearButton, &QPushButton::clicked, this, Handler(this, &TMainForm::ClearButtonClick));
  connect(StartFieldHelpButton, &QToolButton::clicked, this,
          Handler(this, &TMainForm::StartFieldHelpButtonClick));
  connect(StopFieldHelpButton, &QToolButton::clicked, this,
          Handler(this, &TMainForm::StopFieldHelpButtonClick));
  // An emptied edit holds nothing refused.
  for (QLineEdit* edit : {StartTimeEdit, StopTimeEdit}) {
    connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
      if (text.isEmpty()) ForgetRefusal(edit);
    });
  }
}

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
  RunHandler([&] {
    if (from == StartTimeEdit) StartTimeEditExit(to);
    if (from == StopTimeEdit) StopTimeEditExit(to);
    // The exit handlers may have sent the focus elsewhere.
    QWidget* now = QApplication::focusWidget();
    if (now != to) return;
    if (Inside(from, TrxGrid) && !Inside(to, TrxGrid)) TrxGridExit(to);
    if (Inside(from, DataEntryPanel) && !Inside(to, DataEntryPanel)) DataEntryPanelExit();
    if (Inside(from, EmployeeIDCombo) && !Inside(to, EmployeeIDCombo)) EmployeeIDComboExit();
    if (Inside(from, PayDateEdit) && !Inside(to, PayDateEdit)) PayDateEditExit();
    if (Inside(from, ParameterPanel) && !Inside(to, ParameterPanel)) ParameterPanelExit();
    if (QApplication::focusWidget() != to) return;
    if (to == StartTimeEdit) StartTimeEditEnter();
    if (to == StopTimeEdit) StopTimeEditEnter();
  });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TrxGrid && event->type() == QEvent::FontChange) {
    // Rows as tall as the field font needs.
    TrxGrid->verticalHeader()->setDefaultSectionSize(TrxGrid->fontMetrics().height() + 6);
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && watched == StartTimeEdit) {
      StopTimeEdit->setFocus(Qt::OtherFocusReason);
      return true;
    }
    if (enter && watched == StopTimeEdit) {
      StartTimeEdit->setFocus(Qt::OtherFocusReason);
      return true;
    }
    const bool timeEdit = watched == StartTimeEdit || watched == StopTimeEdit;
    if (timeEdit && key->key() == Qt::Key_Escape && InEditMode()) {
      RunHandler([this] { TimeEditEscape(); });
      return true;
    }
    if (timeEdit && TypeOver(static_cast<QLineEdit*>(watched), *key)) return true;
    if (key->key() == Qt::Key_Escape && watched == TrxGrid) {
      RunHandler([this] { TrxGridEscape(); });
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::MarkRefused(QWidget* control, bool refused) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, refused ? RefusedBase() : QColor(Qt::white));
  palette.setColor(QPalette::Text, refused ? RefusedText() : QColor(Qt::black));
  control->setPalette(palette);
}

bool TMainForm::InEditMode() const {
  return loadedRecord_ != 0;
}

void TMainForm::LoadSelectedLine() {
  StandOnSelectedLine();
  ElapsedLabel->show();
  ElapsedEdit->show();
  const TLineTexts line = CurrentLineTexts(*DM);
  StartTimeEdit->setText(FromStored(line.Start));
  StopTimeEdit->setText(FromStored(line.Stop));
  ElapsedEdit->setText(FromStored(line.Elapsed));
  loadedRecord_ = DM->TimeTrxRecordNumber->AsInteger();
  // Typing replaces a loaded time rather than running into a full mask.
  if (QWidget* focused = QApplication::focusWidget(); focused == StartTimeEdit ||
                                                      focused == StopTimeEdit) {
    static_cast<QLineEdit*>(focused)->selectAll();
  }
}

std::int32_t TMainForm::SelectedRecordNumber() {
  if (SelectedLineCount() != 1) return 0;
  StandOnSelectedLine();
  return DM->TimeTrxRecordNumber->AsInteger();
}

void TMainForm::LeaveEditMode() {
  if (!InEditMode() && !ElapsedEdit->isVisible()) return;
  loadedRecord_ = 0;
  EmptyTimeEdits();
  ElapsedLabel->hide();
  ElapsedEdit->hide();
}

void TMainForm::EmptyTimeEdits() {
  for (QLineEdit* edit : {StartTimeEdit, StopTimeEdit}) edit->clear();
}

QToolButton* TMainForm::FieldHelpButtonOf(const QLineEdit* edit) const {
  return edit == StartTimeEdit ? StartFieldHelpButton : StopFieldHelpButton;
}

void TMainForm::ForgetRefusal(QLineEdit* edit) {
  MarkRefused(edit, false);
  FieldHelpButtonOf(edit)->hide();
}

void TMainForm::TimeEditEscape() {
  // Out of edit mode; the line stays as it is stored, and the edits are
  // ready for a new line.
  ClearSelection();
  LeaveEditMode();
  EnableLineCommands(false);
  RedirectFocus(StartTimeEdit);
}

bool TMainForm::TypeOver(QLineEdit* edit, const QKeyEvent& key) {
  // A printable key always changes the edit that has the focus: where the
  // mask refuses it at the cursor (a full "08:00"), it overwrites the next
  // character, and where that is refused too it starts the text afresh.
  // A key refused even then is answered, never swallowed in silence.
  const QString typed = key.text();
  if (typed.size() != 1 || !typed.at(0).isPrint()) return false;
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QValidator* validator = edit->validator();
  if (!validator) return false;
  const auto accepted = [validator, edit](QString& candidate) {
    int pos = 0;
    return candidate.size() <= edit->maxLength() &&
           validator->validate(candidate, pos) != QValidator::Invalid;
  };
  const QString text = edit->text();
  const bool selected = edit->hasSelectedText();
  const int cursor = selected ? edit->selectionStart() : edit->cursorPosition();
  const int replaced = selected ? static_cast<int>(edit->selectedText().size()) : 0;
  QString inserted = text.left(cursor) + typed + text.mid(cursor + replaced);
  if (accepted(inserted)) return false;  // the edit takes it itself
  QString over = text;
  if (!selected && cursor < over.size()) {
    over.replace(cursor, 1, typed);
    if (accepted(over)) {
      edit->setText(over);
      edit->setCursorPosition(cursor + 1);
      return true;
    }
  }
  QString fresh = typed;
  if (accepted(fresh)) {
    edit->setText(fresh);
    return true;
  }
  RefuseKey();
  return true;
}

void TMainForm::RefuseKey() {
  CurrentPrompt().Beep();
  const TCurrentSettings& settings = CurrentSettings();
  statusBar()->showMessage(TimeTypingHint(settings.EntryUnits, settings.Clock24), kKeyHintMs);
}

QString TMainForm::TypedTimeText(const QLineEdit* edit) const {
  const TCurrentSettings& settings = CurrentSettings();
  return WidenHourWithHalf(edit->text(), settings.EntryUnits, settings.Clock24);
}

void TMainForm::StartTimeEditEnter() {
  if (SelectedLineCount() == 1) {
    LoadSelectedLine();
  } else {
    LeaveEditMode();
    EmptyTimeEdits();
  }
}

void TMainForm::StopTimeEditEnter() {
  const int selected = SelectedLineCount();
  if (selected == 0) {
    StopTimeEdit->clear();
  } else if (selected == 1 && SelectedRecordNumber() != loadedRecord_) {
    // The edits show the line the stop edit will rewrite, never the texts
    // of another one.
    LoadSelectedLine();
  }
}

void TMainForm::StartTimeEditExit(QWidget* to) {
  // Checked only on the way to the stop edit.
  if (to != StopTimeEdit) return;
  std::string text = ToUtf8(TypedTimeText(StartTimeEdit));
  if (TimeUtils(TimeSettingsOf(CurrentSettings())).NormalizeTimeText(text)) {
    MarkRefused(StartTimeEdit, false);
    StartTimeEdit->setText(FromUtf8(text));
    StartFieldHelpButton->hide();
  } else {
    MarkRefused(StartTimeEdit, true);
    StartFieldHelpButton->show();
    RedirectFocus(StartTimeEdit);
  }
}

void TMainForm::StopTimeEditExit(QWidget* to) {
  if (to == StopFieldHelpButton) return;
  // Two empty edits hold no line: on the 24-hour clock they would read as
  // a line from midnight to midnight that nobody typed.
  if (StartTimeEdit->text().isEmpty() && StopTimeEdit->text().isEmpty()) return;
  std::string text = ToUtf8(TypedTimeText(StopTimeEdit));
  if (!TimeUtils(TimeSettingsOf(CurrentSettings())).NormalizeTimeText(text)) {
    MarkRefused(StopTimeEdit, true);
    StopFieldHelpButton->show();
    RedirectFocus(StopTimeEdit);
    return;
  }
  StopTimeEdit->setText(FromUtf8(text));
  MarkRefused(StopTimeEdit, false);
  StopFieldHelpButton->hide();
  // An error here (a start text that cannot be read) is shown and ends the
  // handler: nothing is posted and the focus goes on where it was going.
  PostTimeLine();
  // Back to the start edit, as if the focus had never gone elsewhere; its
  // enter handler empties both edits for the next line.
  RedirectFocus(StartTimeEdit);
  StartTimeEditEnter();
}

void TMainForm::PostTimeLine() {
  const bool editing = SelectedLineCount() == 1;
  // The edit goes to the line selected in the grid.
  if (editing) StandOnSelectedLine();
  // A start time never checked (the stop edit was reached another way)
  // goes as typed, but for an hour with AM or PM, which is widened as on
  // every other route.
  horvane::PostTimeLine(*DM, State, ToUtf8(TypedTimeText(StartTimeEdit)),
                        ToUtf8(StopTimeEdit->text()), TimeSettingsOf(CurrentSettings()), editing);
  ShowTotals();
  ClearSelection();
  LeaveEditMode();
  EnableLineCommands(false);
  ShowModified();
}

void TMainForm::FinishPendingEdit() {
  horvane::FinishPendingEdit(*DM);
}

void TMainForm::DataEntryPanelExit() {
  FinishPendingEdit();
}

void TMainForm::ClearButtonClick() {
  // Pay-period work goes only on an explicit Yes; No, Escape and the close
  // button keep every line.
  if (const std::string question = ClearQuestion(*DM, State);
      !question.empty() && !ConfirmAction(question)) {
    StartTimeEdit->setFocus(Qt::OtherFocusReason);
    return;
  }
  ClearSelection();
  LeaveEditMode();
  EnableLineCommands(false);
  const bool askBatch = ClearLines(*DM, State);
  if (askBatch && AskYesNo("Clear Batch Total?", TMsgResult::Yes)) State.BatchTotal = 0;
  ShowTotals();
  ShowModified();
  StartTimeEdit->setFocus(Qt::OtherFocusReason);
}

void TMainForm::StartFieldHelpButtonClick() {
  FieldHelpButtonClick(StartTimeEdit);
}

void TMainForm::StopFieldHelpButtonClick() {
  FieldHelpButtonClick(StopTimeEdit);
}

}  // namespace horvane::app
