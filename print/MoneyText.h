// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Money as the operator reads it, on the screen and in the report.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <string>

namespace horvane::print {

// `cents` in `locale`'s currency format ("$1,234.50" in the United
// States), always with two decimals. The text is put together from the
// whole units and the cents as integers, so no amount is rounded on its
// way to the page; the locale lends only its symbol, sign, digits and
// separators.
QString CurrencyText(std::int64_t cents, const QLocale& locale = QLocale());
// The same as UTF-8, as the report prints it (TTimeCardReport::MoneyText).
std::string ReportMoneyText(std::int64_t cents);

}  // namespace horvane::print
