// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pay figures of an open document, read from its time card table
// (PayCalc.h says how they are computed).
//
// A card is the lines whose "Employee ID" is exactly the employee's, as the
// program's employee filter selects them; lines without an employee, or of
// an ID the employee list lacks, belong to no card and earn nothing.
// Both routines only read the lines. The summary leaves WorkTab's filter
// off, as TDM::SumAllElapsedMs does; the card of one employee leaves
// WorkTab's view as it was (TDM::VisitLines). Neither keeps its position.
#pragma once

#include <string>
#include <vector>

#include "data/DM.h"
#include "data/PayCalc.h"
#include "data/PayRules.h"

namespace horvane {

// Every employee of `employees` (the employee list, in its order), each
// with the figures of their card under `pay`'s rules and rate, and the
// batch's sums. One walk over the stored records, whatever their number.
TBatchPay ComputePaySummary(TDM& dm, const std::vector<std::string>& employees,
                            const TPayData& pay);

// The figures of the one card of `employee`: what the entry panel shows
// after each post, edit and delete.
TCardPay ComputeEmployeePay(TDM& dm, const std::string& employee, const TPayData& pay);

}  // namespace horvane
