// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PayRatesForm.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/DialogButtons.h"
#include "app/ErrorDisplay.h"
#include "app/QtText.h"
#include "data/PayRules.h"
#include "data/Prompt.h"
#include "shell/HelpRouter.h"
#include "shell/HelpTopics.h"

namespace horvane::app {

TPayRatesForm::TPayRatesForm(QWidget* parent) : QDialog(parent) {
  setObjectName("PayRatesForm");
  setWindowTitle(QStringLiteral("Pay Rates"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(QStringLiteral("The hourly rate of each employee, such as 18.50. "
                                         "Leave it empty for an employee whose hours alone "
                                         "are wanted."),
                          this);
  note->setObjectName("PayRatesNote");
  note->setWordWrap(true);
  layout->addWidget(note);

  // Starts with no rows and one column; Edit sets the rows each time the dialog is shown, one per
  // employee.
  table_ = new QTableWidget(0, 1, this);
  table_->setObjectName("PayRatesTable");
  table_->setAccessibleName(QStringLiteral("Pay Rates"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Hourly Rate")});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A typed key starts editing the current cell with that key, while F2 or a double click opens it
  // as it stands; with tab key navigation, Tab moves from cell to cell instead of out of the
  // table.
  table_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::DoubleClicked);
  table_->setTabKeyNavigation(true);
  layout->addWidget(table_, 1);

  const TDialogButtons buttons = MakeDialogButtons(this);
  okButton_ = buttons.Ok;
  cancelButton_ = buttons.Cancel;
  QPushButton* helpButton = buttons.Help;
  // Enter in the table closes the cell being typed and then answers OK;
  // the buttons themselves take no Enter of their own.
  okButton_->setAutoDefault(false);
  cancelButton_->setAutoDefault(false);
  helpButton->setAutoDefault(false);
  layout->addWidget(buttons.Box);

  connect(okButton_, &QPushButton::clicked, this, Handler(this, &TPayRatesForm::OKButtonClick));
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this,
          [] { RunHandler([] { shell::ShowHelpTopic(shell::kHelpPay); }); });

  resize(320, 360);
}

// Rebuilds the table from `employees` on each call and keeps the list and `rates` for
// DialogValues; new items replace any left from an earlier call. Accepted, it answers answer_ as
// OKButtonClick set it; otherwise it answers `rates` as given.
TPayRatesForm::TAnswer TPayRatesForm::Edit(const std::vector<std::string>& employees,
                                           const TRates& rates) {
  employees_ = employees;
  given_ = rates;
  table_->setRowCount(static_cast<int>(employees.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const std::string& id = employees_[static_cast<std::size_t>(row)];
    auto* header = new QTableWidgetItem(FromStored(id));
    table_->setVerticalHeaderItem(row, header);
    const auto rate = rates.find(id);
    // An employee with no entry in `rates` gets an empty cell, which DialogValues reads back as no
    // rate.
    auto* cell = new QTableWidgetItem(
        rate == rates.end() ? QString() : FromUtf8(FormatMoneyCents(rate->second)));
    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(row, 0, cell);
  }
  // With a current cell, typing starts on the first employee's rate at once; an empty list has no
  // cell to set.
  if (table_->rowCount() > 0) table_->setCurrentCell(0, 0);
  table_->setFocus();
  if (exec() == QDialog::Accepted) return {answer_, true};
  return {rates, false};
}

std::optional<TPayRatesForm::TRates> TPayRatesForm::DialogValues() {
  // What the list does not hold passes through untouched.
  TRates rates = given_;
  // For example, with given_ {A: 1850, Z: 2000} and the list [A], emptying A's cell answers {Z:
  // 2000}; Z is never read.
  for (int row = 0; row < table_->rowCount(); ++row) {
    const std::string& id = employees_[static_cast<std::size_t>(row)];
    // A row without an item is read as an empty cell.
    const QString text = table_->item(row, 0) ? table_->item(row, 0)->text().trimmed() : QString();
    if (text.isEmpty()) {
      rates.erase(id);
      continue;
    }
    std::string problem;
    const std::optional<std::int64_t> cents = ParseMoneyCents(ToUtf8(text), &problem);
    if (!cents) {
      // The first unusable rate ends the reading: the rates read so far are dropped, the cell is
      // made current, and the dialog stays open with every typed value.
      ShowSystemMessage("The rate of " + ToUtf8(FromStored(id)) + " cannot be used: " + problem);
      table_->setCurrentCell(row, 0);
      table_->setFocus();
      return std::nullopt;
    }
    rates[id] = *cents;
  }
  return rates;
}

void TPayRatesForm::OKButtonClick() {
  // A cell still being typed in keeps what was typed.
  if (QWidget* editor = table_->indexWidget(table_->currentIndex())) {
    QMetaObject::invokeMethod(table_, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(
        table_, "closeEditor", Q_ARG(QWidget*, editor),
        Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
  }
  const std::optional<TRates> rates = DialogValues();
  if (!rates) return;
  answer_ = *rates;
  accept();
}

void TPayRatesForm::keyPressEvent(QKeyEvent* event) {
  // The keypad modifier counts as plain, so the keypad's Enter answers OK as the main Enter key
  // does.
  const bool plain =
      event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
  if (event->key() == Qt::Key_Escape && plain) {
    reject();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
    // Enter takes the same path as a click on OK.
    okButton_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace horvane::app
