// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Durations as the operator reads them.
#pragma once

#include <string>

namespace horvane {

// The text of the duration `d` (a day fraction), in hours.
//
// Hundredths: two decimals after ".", digit groups of three separated by ","
// and no digit before the point below one hour: 8.5 hours gives 8.50, half an
// hour .50, 1234.5 hours 1,234.50.
//
// Minutes: hours, ":" and at least two digits of minutes, with no hour digit
// below one hour: 8:30, :30, :00, 100:00. About 1.3 seconds are added first,
// so 59 minutes 59.9 seconds shows as 1:00; minutes that still round up to 60
// carry into the hours, so the minutes never read :60.
//
// Rounding is half away from zero on the decimal value. The separators are
// fixed whatever the user's locale, so totals read the same everywhere. A
// negative duration gets a leading "-" unless its text is all zeros, so the
// crumbs that millisecond storage leaves in a total show as zero. A value
// that is not finite gives the empty text.
std::string FormatDuration(double d, bool hundredths);

}  // namespace horvane
