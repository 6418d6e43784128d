// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ParameterPanel.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/EmployeeIdValidator.h"
#include "app/FontMapping.h"
#include "app/HintText.h"
#include "app/PanelParts.h"
#include "app/PayDateEdit.h"
#include "app/QtText.h"
#include "data/EmployeeId.h"

namespace horvane::app {
namespace {

// Month and day go through unsigned, the only conversion std::chrono::month and day offer.
QDate QDateOf(std::chrono::year_month_day date) {
  return QDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
               static_cast<int>(static_cast<unsigned>(date.day())));
}

// The reverse of QDateOf, field by field, for the date the DateChanged signal carries.
std::chrono::year_month_day DateOf(const QDate& date) {
  return std::chrono::year_month_day{std::chrono::year{date.year()},
                                     std::chrono::month{static_cast<unsigned>(date.month())},
                                     std::chrono::day{static_cast<unsigned>(date.day())}};
}

}  // namespace

TParameterPanel::TParameterPanel(QWidget* parent) : QFrame(parent) {
  MakeRaisedPanel(this, "ParameterPanel");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(6);

  payDateLabel_ = MakeLabel("PayDateLabel", QStringLiteral("Pay Period Ending:"), this);
  payDateEdit_ = new TPayDateEdit(this);
  payDateEdit_->setObjectName("PayDateEdit");
  // The accessible name is the label's text, so the edit is named as the operator sees it.
  payDateEdit_->setAccessibleName(payDateLabel_->text());
  payDateEdit_->setFont(DesignedFont("Courier New", 9));
  SetHint(payDateEdit_, "Pay Period Ending Date", "Enter the date on which the pay period ends.");
  payDateLabel_->setBuddy(payDateEdit_);

  employeeCaption_ = MakeLabel("EmployeeIDCaption", QStringLiteral("Employee ID:"), this);
  employeeCombo_ = new QComboBox(this);
  employeeCombo_->setObjectName("EmployeeIDCombo");
  employeeCombo_->setAccessibleName(employeeCaption_->text());
  employeeCombo_->setEditable(true);
  // The list is the document's employee list, kept sorted by the core; the
  // combo never adds what is typed by itself.
  employeeCombo_->setInsertPolicy(QComboBox::NoInsert);
  employeeCombo_->setMaxVisibleItems(8);
  employeeCombo_->setMinimumContentsLength(25);
  employeeCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  employeeCombo_->setFont(DesignedFont("Courier New", 9));
  // The validator belongs to the combo; its length limit matches the 25 characters the combo is
  // sized for.
  employeeCombo_->lineEdit()->setValidator(new TEmployeeIdValidator(employeeCombo_));
  employeeCombo_->lineEdit()->setMaxLength(25);
  // Typing fills in the rest of a listed ID in place, whatever the case of what was typed.
  employeeCombo_->completer()->setCompletionMode(QCompleter::InlineCompletion);
  employeeCombo_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  SetHint(employeeCombo_, "Employee ID", "Enter the employee name or ID.");
  employeeCaption_->setBuddy(employeeCombo_);
  // Ctrl+Z in the date or the employee box undoes typing there first, the
  // last change to the cards otherwise, as in the time edits.
  if (auto* dateText = payDateEdit_->findChild<QLineEdit*>()) {
    PassUndoKeysWithoutTyping(payDateEdit_, dateText);
  }
  // Both the combo and its line edit get a filter, so the keys pass on whichever of the two the
  // event reaches.
  PassUndoKeysWithoutTyping(employeeCombo_, employeeCombo_->lineEdit());
  PassUndoKeysWithoutTyping(employeeCombo_->lineEdit(), employeeCombo_->lineEdit());

  layout->addWidget(payDateLabel_);
  layout->addWidget(payDateEdit_);
  layout->addSpacing(16);
  layout->addWidget(employeeCaption_);
  layout->addWidget(employeeCombo_);
  layout->addStretch(1);

  // setDate emits dateChanged when the date differs, so ShowDate and ShowYesterday also send
  // DateChanged.
  connect(payDateEdit_, &QDateEdit::dateChanged, this,
          [this](const QDate& date) { emit DateChanged(DateOf(date)); });
}

void TParameterPanel::ShowDate(std::chrono::year_month_day date) {
  payDateEdit_->setDate(QDateOf(date));
}

void TParameterPanel::ShowYesterday() {
  // The edit keeps only the date of this moment less one day.
  payDateEdit_->setDateTime(QDateTime::currentDateTime().addDays(-1));
}

void TParameterPanel::ShowEmployeeList(const std::vector<std::string>& ids) {
  // clear() also empties the edit text, so the typed text is kept aside and put back after the
  // list is filled.
  const QString text = employeeCombo_->currentText();
  employeeCombo_->clear();
  for (const std::string& id : ids) employeeCombo_->addItem(FromStored(id));
  employeeCombo_->setEditText(text);
}

void TParameterPanel::ClearEmployees() {
  employeeCombo_->clear();
  employeeCombo_->setEditText(QString());
}

std::string TParameterPanel::EmployeeId() const {
  // Text ToStored cannot turn into stored text gives "", not a partial ID.
  const std::optional<std::string> stored = ToStored(employeeCombo_->currentText());
  return stored ? TrimEmployeeId(*stored) : std::string();
}

std::string TParameterPanel::TakeEmployeeId() {
  // The ID shown, stored, filtered and listed is one and the same.
  const std::string id = EmployeeId();
  // The edit is rewritten only when it differs, so typing already in the stored form keeps its
  // cursor; "  A12 " becomes "A12".
  if (FromStored(id) != employeeCombo_->currentText()) employeeCombo_->setEditText(FromStored(id));
  return id;
}

void TParameterPanel::ShowEmployeeId(const std::string& id) {
  employeeCombo_->setEditText(FromStored(id));
}

void TParameterPanel::MarkDateRefused(bool refused) {
  MarkRefused(payDateEdit_, refused);
}

void TParameterPanel::MarkEmployeeRefused(bool refused) {
  MarkRefused(employeeCombo_, refused);
}

void TParameterPanel::SetCalculatorMode(bool on) {
  employeeCombo_->setEnabled(!on);
  QPalette palette = employeeCombo_->palette();
  // Switched on, the box takes the window's colour and looks part of the panel; switched off, it
  // goes back to white, not to any earlier base.
  palette.setColor(QPalette::Base, on ? palette.color(QPalette::Window) : QColor(Qt::white));
  employeeCombo_->setPalette(palette);
  employeeCaption_->setEnabled(!on);
}

}  // namespace horvane::app
