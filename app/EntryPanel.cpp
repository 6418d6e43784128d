// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/EntryPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/FontMapping.h"
#include "app/HintText.h"
#include "app/PanelParts.h"
#include "app/TimeEditValidator.h"

namespace horvane::app {
namespace {

// The accessible name is the caption of the label beside the edit, so a screen reader announces
// the field by that caption.
QLineEdit* MakeEdit(const char* name, const QString& label, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAccessibleName(label);
  return edit;
}

// A read-only yellow box the tab key passes by.
QLineEdit* MakeResultBox(const char* name, const QString& label, QWidget* parent) {
  QLineEdit* box = MakeEdit(name, label, parent);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  box->setAlignment(Qt::AlignRight);
  box->setFont(DesignedFont("Courier New", 9));
  SetBase(box, Qt::yellow);
  return box;
}

QToolButton* MakeFieldHelpButton(const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(QStringLiteral("?"));
  button->setAccessibleName(QStringLiteral("Help"));
  button->setToolTip(QStringLiteral("Help"));
  button->setStatusTip(QStringLiteral("How to enter a time."));
  // A click must leave the focus where it was: the edit beside it.
  button->setFocusPolicy(Qt::NoFocus);
  // A framed button, so that it reads as one; its size follows the edit's
  // height.
  button->setAutoRaise(false);
  // The button stays hidden until ShowRefused shows it for a refused edit; IsRefused reads the
  // refusal back from this visibility.
  KeepPlaceWhenHidden(button);
  button->hide();
  return button;
}

}  // namespace

TEntryPanel::TEntryPanel(QWidget* parent) : QFrame(parent) {
  MakeRaisedPanel(this, "DataEntryPanel");
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(8, 10, 6, 8);
  layout->setHorizontalSpacing(6);
  layout->setVerticalSpacing(8);

  startLabel_ = MakeLabel("StartTimeLabel", QStringLiteral("Start Time:"), this);
  startEdit_ = MakeEdit("StartTimeEdit", startLabel_->text(), this);
  SetHint(startEdit_, "Enter Start Time", "Enter the shift start time.");
  startHelp_ = MakeFieldHelpButton("StartFieldHelpButton", this);
  stopLabel_ = MakeLabel("StopTimeLabel", QStringLiteral("Stop Time:"), this);
  stopEdit_ = MakeEdit("StopTimeEdit", stopLabel_->text(), this);
  SetHint(stopEdit_, "Enter Stop Time", "Enter the shift stop time.");
  stopHelp_ = MakeFieldHelpButton("StopFieldHelpButton", this);
  // Each edit has its own validator; SetMask sets both alike, and TypeOver fetches it from the
  // edit to test a key before the edit takes it.
  startValidator_ = new TTimeEditValidator(startEdit_);
  stopValidator_ = new TTimeEditValidator(stopEdit_);
  for (QLineEdit* edit : {startEdit_, stopEdit_}) {
    // TypeOver checks each candidate text against this same length before asking the validator.
    edit->setMaxLength(10);
    edit->setFont(DesignedFont("Courier New", 9));
    SetBase(edit, Qt::white);
  }
  startEdit_->setValidator(startValidator_);
  stopEdit_->setValidator(stopValidator_);
  startLabel_->setBuddy(startEdit_);
  stopLabel_->setBuddy(stopEdit_);

  elapsedLabel_ = MakeLabel("ElapsedLabel", QStringLiteral("Elapsed:"), this);
  elapsedEdit_ = MakeResultBox("ElapsedEdit", elapsedLabel_->text(), this);
  // The elapsed row stays hidden until ShowLine shows it for a line being edited; HideLine hides
  // it again.
  KeepPlaceWhenHidden(elapsedLabel_);
  KeepPlaceWhenHidden(elapsedEdit_);
  elapsedLabel_->hide();
  elapsedEdit_->hide();
  QLabel* cardTotalLabel = MakeLabel("CardTotalLabel", QStringLiteral("Card Total:"), this);
  cardTotalEdit_ = MakeResultBox("CardTotalEdit", cardTotalLabel->text(), this);
  QLabel* batchTotalLabel = MakeLabel("BatchTotalLabel", QStringLiteral("Batch Total:"), this);
  batchTotalEdit_ = MakeResultBox("BatchTotalEdit", batchTotalLabel->text(), this);

  clearButton_ = new QPushButton(QStringLiteral("&Clear"), this);
  clearButton_->setObjectName("ClearButton");
  SetHint(clearButton_, "Clear", "Clear the lines and the card total.");
  // Clear is kept from being an auto-default button, so Enter cannot press it.
  clearButton_->setAutoDefault(false);
  KeepPlaceWhenHidden(clearButton_);
  clearButton_->hide();

  roundingIndicator_ = MakeLabel("RoundingIndicator", QStringLiteral("ROUNDING ON"), this);
  QFont bold = roundingIndicator_->font();
  bold.setBold(true);
  roundingIndicator_->setFont(bold);
  QPalette red = roundingIndicator_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  roundingIndicator_->setPalette(red);
  KeepPlaceWhenHidden(roundingIndicator_);
  roundingIndicator_->hide();

  // Rows are counted as they are filled: start 0, stop 1, elapsed 2, a 6-pixel gap 3, card total
  // 4, batch total 5; the pay boxes take TPayBoxes::kRows rows from 6, then come Clear, a
  // stretching row and the indicator.
  int row = 0;
  const auto addRow = [&](QLabel* label, QWidget* field, QToolButton* help) {
    layout->addWidget(label, row, 0);
    if (help) {
      // The help button sits right beside its edit, as tall as it is.
      auto* pair = new QHBoxLayout();
      pair->setContentsMargins(0, 0, 0, 0);
      pair->setSpacing(2);
      pair->addWidget(field, 1);
      pair->addWidget(help);
      // The button is as wide as the edit is tall, and its height is left to the row, so it sits
      // beside the edit as a square.
      help->setFixedWidth(field->sizeHint().height());
      QSizePolicy policy = help->sizePolicy();
      policy.setVerticalPolicy(QSizePolicy::Ignored);
      help->setSizePolicy(policy);
      layout->addLayout(pair, row, 1);
    } else {
      layout->addWidget(field, row, 1);
    }
    ++row;
  };
  addRow(startLabel_, startEdit_, startHelp_);
  addRow(stopLabel_, stopEdit_, stopHelp_);
  addRow(elapsedLabel_, elapsedEdit_, nullptr);
  layout->setRowMinimumHeight(row++, 6);
  addRow(cardTotalLabel, cardTotalEdit_, nullptr);
  addRow(batchTotalLabel, batchTotalEdit_, nullptr);
  // The pay boxes place themselves in this layout from `row`; the count then skips past the rows
  // they take.
  payBoxes_ = new TPayBoxes(this, layout, row);
  row += TPayBoxes::kRows;
  layout->addWidget(clearButton_, row++, 1);
  // The stretching row takes all spare height, which pushes the rounding indicator down to the
  // panel's bottom.
  layout->setRowStretch(row++, 1);
  layout->addWidget(roundingIndicator_, row, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
  setFixedWidth(236);

  startEdit_->installEventFilter(this);
  stopEdit_->installEventFilter(this);
  PassUndoKeysWithoutTyping(startEdit_, startEdit_);
  PassUndoKeysWithoutTyping(stopEdit_, stopEdit_);
  connect(clearButton_, &QPushButton::clicked, this, &TEntryPanel::ClearClicked);
  connect(startHelp_, &QToolButton::clicked, this, [this] { emit HelpClicked(startEdit_); });
  connect(stopHelp_, &QToolButton::clicked, this, [this] { emit HelpClicked(stopEdit_); });
  // An emptied edit holds nothing refused.
  for (QLineEdit* edit : {startEdit_, stopEdit_}) {
    // Clearing an edit, by hand or through EmptyTimes, takes its refusal away too.
    connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
      if (text.isEmpty()) ShowRefused(edit, false);
    });
  }
}

// Every edit but the start edit maps to the stop button, so only the panel's two edits may be
// passed.
QToolButton* TEntryPanel::HelpButtonOf(const QLineEdit* edit) const {
  return edit == startEdit_ ? startHelp_ : stopHelp_;
}

void TEntryPanel::SetMask(bool entryUnits, bool clock24) {
  startValidator_->SetMask(entryUnits, clock24);
  stopValidator_->SetMask(entryUnits, clock24);
}

void TEntryPanel::ShowTotals(const QString& card, const QString& batch) {
  cardTotalEdit_->setText(card);
  batchTotalEdit_->setText(batch);
}

void TEntryPanel::ShowPay(const std::optional<TPayTexts>& pay) {
  if (pay) {
    payBoxes_->Show(*pay);
  } else {
    payBoxes_->Hide();
  }
}

void TEntryPanel::ShowRounding(bool on) {
  roundingIndicator_->setVisible(on);
}

void TEntryPanel::SetCalculatorMode(bool on) {
  clearButton_->setVisible(on);
}

void TEntryPanel::ShowLine(const QString& start, const QString& stop, const QString& elapsed) {
  elapsedLabel_->show();
  elapsedEdit_->show();
  startEdit_->setText(start);
  stopEdit_->setText(stop);
  elapsedEdit_->setText(elapsed);
  showsLine_ = true;
}

// Edit mode ends before the edits are emptied, so Escape belongs to the edits again.
void TEntryPanel::HideLine() {
  showsLine_ = false;
  EmptyTimes();
  elapsedLabel_->hide();
  elapsedEdit_->hide();
}

void TEntryPanel::EmptyTimes() {
  for (QLineEdit* edit : {startEdit_, stopEdit_}) edit->clear();
}

void TEntryPanel::ShowRefused(QLineEdit* edit, bool refused) {
  MarkRefused(edit, refused);
  HelpButtonOf(edit)->setVisible(refused);
}

// isHidden rather than isVisible, so the answer holds while the panel or its window is not shown.
bool TEntryPanel::IsRefused(const QLineEdit* edit) const {
  return !HelpButtonOf(edit)->isHidden();
}

// Accepted texts stay; only a refused one is emptied, and both edits lose the mark.
void TEntryPanel::ForgetRefusedTimes() {
  // Emptying a refused edit forgets its refusal (the edits' own rule).
  for (QLineEdit* edit : {startEdit_, stopEdit_}) {
    if (IsRefused(edit)) edit->clear();
    ShowRefused(edit, false);
  }
}

bool TEntryPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (watched != startEdit_ && watched != stopEdit_)) {
    return QFrame::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    (watched == startEdit_ ? stopEdit_ : startEdit_)->setFocus(Qt::OtherFocusReason);
    return true;
  }
  // Escape is taken only in edit mode; otherwise it falls through to TypeOver, which leaves it to
  // the edit because it is not printable.
  if (key->key() == Qt::Key_Escape && showsLine_) {
    emit EditEscape();
    return true;
  }
  return TypeOver(static_cast<QLineEdit*>(watched), *key);
}

bool TEntryPanel::TypeOver(QLineEdit* edit, const QKeyEvent& key) {
  // A printable key always changes the edit that has the focus: where the
  // mask refuses it at the cursor (a full "08:00"), it overwrites the next
  // character, and where that is refused too it starts the text afresh.
  // A key refused even then is answered, never swallowed in silence.
  const QString typed = key.text();
  // Only a single printable character is handled here; navigation, deletion and composed input are
  // left to the edit.
  if (typed.size() != 1 || !typed.at(0).isPrint()) return false;
  // Shift is not among these, so shifted characters are typed over like any other.
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QValidator* validator = edit->validator();
  if (!validator) return false;
  // The validator gets the candidate by reference and may change it, so a text set below is the
  // validated one; pos is a throwaway cursor.
  const auto accepted = [validator, edit](QString& candidate) {
    int pos = 0;
    return candidate.size() <= edit->maxLength() &&
           validator->validate(candidate, pos) != QValidator::Invalid;
  };
  const QString text = edit->text();
  const bool selected = edit->hasSelectedText();
  const int cursor = selected ? edit->selectionStart() : edit->cursorPosition();
  const int replaced = selected ? static_cast<int>(edit->selectedText().size()) : 0;
  // With "08:00", no selection, cursor 1 and the key "9", this gives "098:00"; if that is refused,
  // the overwrite below tries "09:00".
  QString inserted = text.left(cursor) + typed + text.mid(cursor + replaced);
  // Returning false lets the edit insert the key itself, with its own undo step and cursor move.
  if (accepted(inserted)) return false;  // the edit takes it itself
  QString over = text;
  // Overwriting is tried only without a selection and with a character under the cursor.
  if (!selected && cursor < over.size()) {
    over.replace(cursor, 1, typed);
    if (accepted(over)) {
      edit->setText(over);
      // The cursor goes just past the overwritten character, position 2 in the example, so the
      // next key overwrites the one after.
      edit->setCursorPosition(cursor + 1);
      return true;
    }
  }
  // The last try: the key alone replaces the whole text.
  QString fresh = typed;
  if (accepted(fresh)) {
    edit->setText(fresh);
    return true;
  }
  // No text could take the key; it is still consumed, and KeyRefused lets the window answer it.
  emit KeyRefused();
  return true;
}

}  // namespace horvane::app
