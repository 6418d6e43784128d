// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pay figures as they leave the program: JSON objects and CSV rows,
// every figure an integer (milliseconds, cents) in JSON, so that nothing is
// rounded on the way out.
#pragma once

#include <string>

#include "data/PayCalc.h"
#include "exchange/Json.h"

namespace horvane::exchange {

// The members of one card's object: "paid_ms", "regular_ms",
// "overtime_ms", "break_ms", and where the employee has a rate
// "rate_cents", "regular_cents", "overtime_cents" and "gross_cents".
void WriteCardPayMembers(const TCardPay& card, TJsonWriter& json);

// {"employees": [{"employee", <the card's members>}, ...], "gross_cents"}.
void WriteBatchPayJson(const TBatchPay& batch, TJsonWriter& json);

// The CSV of the summary: a header row, a row per employee ("Employee",
// the four times in decimal hours, then "Rate", "Regular Pay",
// "Overtime Pay" and "Gross Pay" as amounts with two decimals, empty
// without a rate) and a last row "Batch" with the sums.
std::string BatchPayCsv(const TBatchPay& batch);

}  // namespace horvane::exchange
