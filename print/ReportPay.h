// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pay figures a time card report prints: each employee's group ends
// with them, and the last page sums them up (TTimeCardReport::Pay).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/DM.h"
#include "data/PayCalc.h"
#include "data/PayRules.h"

namespace horvane::print {

// True when `pay` gives a report something to print: a rate, or a rule in
// force. Default rules and no rate leave the report as it was without pay.
bool ReportsPay(const TPayData& pay);

// The cards of the report of `employee` (stored text; nothing for every
// employee of `employees`, the employee list in its order) under `pay`;
// nothing when `pay` gives the report nothing to print.
std::optional<TBatchPay> ReportPay(TDM& dm, const std::vector<std::string>& employees,
                                   const TPayData& pay, const std::optional<std::string>& employee);

}  // namespace horvane::print
