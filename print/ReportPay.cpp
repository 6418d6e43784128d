// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/ReportPay.h"

#include "data/PaySummary.h"

namespace horvane::print {

bool ReportsPay(const TPayData& pay) {
  const TPayRules& rules = pay.Rules();
  return pay.HasRates() || rules.BreakRule || rules.DailyOvertime || rules.PeriodOvertime;
}

std::optional<TBatchPay> ReportPay(TDM& dm, const std::vector<std::string>& employees,
                                   const TPayData& pay,
                                   const std::optional<std::string>& employee) {
  if (!ReportsPay(pay)) return std::nullopt;
  // With no single employee, the summary covers every employee on the list; with one, a batch is
  // built that holds only that employee's card.
  if (!employee) return ComputePaySummary(dm, employees, pay);
  TBatchPay batch;
  // AddCard adds this one card to the otherwise empty batch, so the report's pay covers only the
  // chosen employee.
  AddCard(batch, ComputeEmployeePay(dm, *employee, pay));
  return batch;
}

}  // namespace horvane::print
