// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Pay: the rules and rates dialogs, and the pay boxes of the entry panel.
//
// The pay data are the document's (TSession::Pay): a confirmed dialog
// changes them as a post changes the lines, so the caption shows the
// unsaved mark and the recovery document keeps them with the next write.
// The boxes are worked out afresh wherever the totals are, from the
// stored lines, so they cannot disagree with them.
#include <optional>

#include "app/CardHistory.h"
#include "app/EntryPanel.h"
#include "app/MainForm.h"
#include "app/PayBoxes.h"
#include "app/PayRatesForm.h"
#include "app/PayRulesForm.h"
#include "app/QtText.h"
#include "data/PaySummary.h"
#include "print/MoneyText.h"
#include "time/DurationFormat.h"

namespace horvane::app {
namespace {

constexpr double kMsPerDay = 86'400'000.0;

}  // namespace

void TMainForm::PayRulesClick() {
  TPayRulesForm dialog(this);
  const TPayRulesForm::TAnswer answer = dialog.Edit(session_.Pay.Rules());
  if (!answer.confirmed || answer.values == session_.Pay.Rules()) return;
  TPayData pay = session_.Pay;
  pay.SetRules(answer.values);
  PutPay(pay);
}

void TMainForm::PayRatesClick() {
  TPayRatesForm dialog(this);
  const TPayRatesForm::TAnswer answer =
      dialog.Edit(session_.State.EmployeeList(), session_.Pay.Rates());
  if (!answer.confirmed || answer.values == session_.Pay.Rates()) return;
  TPayData pay = session_.Pay;
  pay.SetRates(answer.values);
  PutPay(pay);
}

void TMainForm::PutPay(const TPayData& pay) {
  session_.Pay = pay;
  // A change like a line's: the save question, the caption's mark and the
  // recovery document's next write all follow these two.
  Dm().Modified = true;
  ++Dm().Changes;
  // Undoing the cards back to the saved ones must not take the mark away:
  // the pay data are not what was saved.
  history_->MarkChangedBeside();
  ShowModified();
  ShowPay();
}

void TMainForm::ShowPay() {
  // Calculator mode keeps no cards, so it has no pay either.
  if (!session_.Pay.HasRates() || session_.Settings.CalculatorMode) {
    entry_->ShowPay(std::nullopt);
    return;
  }
  const bool hundredths = !session_.Settings.ResultUnits;
  const auto hours = [hundredths](std::int64_t ms) {
    return FromUtf8(FormatDuration(static_cast<double>(ms) / kMsPerDay, hundredths));
  };
  TPayTexts texts;
  const std::string& employee = session_.State.CurrentEmployee;
  if (!employee.empty()) {
    const TCardPay card = ComputeEmployeePay(Dm(), employee, session_.Pay);
    texts.Regular = hours(card.RegularMs);
    texts.Overtime = hours(card.OvertimeMs);
    texts.Breaks = hours(card.BreakMs);
    // An employee without a rate has hours, and no money.
    if (card.RateCents) texts.Gross = print::CurrencyText(card.GrossCents);
  }
  const TBatchPay batch = ComputePaySummary(Dm(), session_.State.EmployeeList(), session_.Pay);
  texts.BatchGross = print::CurrencyText(batch.GrossCents);
  entry_->ShowPay(texts);
}

}  // namespace horvane::app
