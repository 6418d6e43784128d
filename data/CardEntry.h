// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the main window's entry, card and grid handlers do to the tables
// and the totals, without the widgets.
//
// The window reads its edits and its grid selection, calls one of these,
// and shows what comes back; so every rule about posting, editing and
// deleting lines and about the card and batch totals runs without a
// display.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "data/DM.h"
#include "data/DocumentState.h"
#include "settings/CurrentSettings.h"
#include "time/TimeSettings.h"

namespace horvane {

// The time helpers' part of `settings`.
TimeSettings TimeSettingsOf(const TCurrentSettings& settings);

// CardTotal and BatchTotal both move by `d` (a day fraction).
void AddToTotals(TDocumentState& state, double d);

// CardTotal becomes the sum of the lines TimeTrx now shows (its filter).
void RecalcCardTotal(TDM& dm, TDocumentState& state);

// Posts one line from the two texts as the edits hold them. The elapsed
// time is worked out from the texts with the settings in force (rounding,
// the overnight and 12-hour rules). With `editCurrent` the line TimeTrx
// stands on (the one selected in the grid) is rewritten in place, keeping
// its record number and employee, and the totals move by the difference;
// otherwise a new line for the current employee is appended and the totals
// grow by its elapsed time. A text that cannot be read raises
// TimeParseError before anything changes.
void PostTimeLine(TDM& dm, TDocumentState& state, const std::string& startText,
                  const std::string& stopText, const TimeSettings& settings, bool editCurrent);

// Posts a pending edit of TimeTrx, cancels a pending insert.
void FinishPendingEdit(TDM& dm);

// The card of `employeeId` (empty: the lines without an employee): it
// becomes the current employee, TimeTrx shows only that card's lines and
// the card total is their sum. The batch total does not change.
void ShowCard(TDM& dm, TDocumentState& state, const std::string& employeeId);

// TimeTrx shows only the lines without an employee (after Next and after
// a document is opened). The current employee and the totals stay.
void ShowLinesWithoutEmployee(TDM& dm);

// Deletes the lines of `bookmarks`, in their order; both totals fall by
// each line's stored elapsed time. The bookmarks are released.
void DeleteLines(TDM& dm, TDocumentState& state, std::vector<engine::TBookmark>& bookmarks);

// What Clear would discard: every line of the time table, and how many of
// them are on an employee's card.
struct TLineCounts {
  std::int64_t All = 0;
  std::int64_t OnCards = 0;
};
TLineCounts CountLines(TDM& dm);

// The question Clear must ask before it discards anything, or "" when it
// may clear at once. A calculator scratch (no line on an employee's card,
// and no opened or saved document with unsaved changes) clears without a
// word; anything else is pay-period work the operator must agree to lose,
// and the question says how much goes.
std::string ClearQuestion(TDM& dm, const TDocumentState& state);

// The Clear button of calculator mode: every line goes (Modified becomes
// false). A card total above 0.0001 (about 8.6 seconds) becomes 0 and the
// answer is false; otherwise nothing more changes and the answer is true:
// the operator is then asked whether to clear the batch total as well.
bool ClearLines(TDM& dm, TDocumentState& state);

// The stored start and stop texts and the elapsed time's display text of
// the line TimeTrx stands on.
struct TLineTexts {
  std::string Start;
  std::string Stop;
  std::string Elapsed;
};
TLineTexts CurrentLineTexts(TDM& dm);

// The earliest pay period ending date the parameter panel accepts.
inline constexpr std::chrono::year_month_day kEarliestPayDate{
    std::chrono::year{2000}, std::chrono::January, std::chrono::day{1}};

}  // namespace horvane
