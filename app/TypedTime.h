// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What an operator may type into the start and stop edits beyond the
// picture mask, and what the edit says when a key is refused.
//
// On the 12-hour clock an hour with its half of the day and no minutes
// ("10PM", "7a", "10p") is that hour on the hour. The mask has no such form
// and the time check of the core does not read it, so the edit widens it to
// the full form ("10:00PM") before the core sees it; every other text goes
// to the core as typed.
#pragma once

#include <QString>

namespace horvane::app {

// The picture of an hour with "A" or "P" and an optional "M", in the
// syntax of the entry masks; only the 12-hour clock offers it.
inline constexpr const char* kHourWithHalfPicture = "#[#]{A,P}[M]";

// "10PM" -> "10:00PM" ("10.00PM" in hundredths), "7a" -> "07:00AM";
// anything else unchanged. `entryUnits` true: minutes.
QString WidenHourWithHalf(const QString& typed, bool entryUnits, bool clock24);

// The status bar's hint after a key the edit cannot take: the form a time
// has in the entry units and clock in force.
QString TimeTypingHint(bool entryUnits, bool clock24);

}  // namespace horvane::app
