// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TCardStep: one change to the time cards, kept so that it can be undone
// and done again.
//
// A step holds the lines the change took away and the lines it put in,
// each with its record number, employee, texts and elapsed time, and what
// the window showed around them before and after (the card, both totals,
// for New the employee list). It never holds a copy of the table: a post
// keeps one line, a delete the lines deleted, Clear and New the lines they
// discarded.
//
// Undo and redo rely on running in strict turn (the state a step is undone
// in is the one it left, as an undo stack guarantees): the lines to take
// away are found by their record numbers; if one is missing, nothing
// changes and std::runtime_error says so. Whether the document counts as
// modified afterwards is the caller's to say (it knows where it was last
// saved).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/DM.h"
#include "data/DocumentState.h"
#include "data/KeptLines.h"
#include "time/TimeSettings.h"

namespace horvane {

// What a change to the cards leaves around its lines.
struct TCardsMark {
  // The current employee, and whether the grid showed that employee's
  // card (otherwise the lines without an employee, as after Open).
  std::string Employee;
  bool CardShown = true;
  double CardTotal = 0;
  double BatchTotal = 0;
};

struct TCardStep {
  // What the step did, for "Undo ..." and "Redo ...": "Post Line",
  // "Edit Line", "Delete 3 Lines", "Clear", "New".
  std::string Name;
  TKeptLines Removed;
  TKeptLines Added;
  TCardsMark Before;
  TCardsMark After;
  // Clear and New make the table anew (its record numbers start again);
  // doing them again does the same.
  bool RenewsTable = false;
  // Only New changes the employee list; other steps leave it alone.
  std::optional<std::vector<std::string>> EmployeesBefore;
  std::optional<std::vector<std::string>> EmployeesAfter;
  // New also lets go of the cards' file. Undone while no file was saved
  // since, the cards get their file back (and are unmodified if they were
  // saved there); done again from there, they have none and nothing to
  // save. A pay period saved under a name of its own keeps that name.
  std::optional<TDocumentState::TFileMark> FileBefore;

  // The memory the step holds: its own size and its heap blocks.
  std::size_t Bytes() const;
};

TCardsMark MarkOf(const TDM& dm, const TDocumentState& state);

// The line TimeTrx stands on, as a value.
TTimeLine CurrentLine(TDM& dm);

// Every line of the table, in record-number order.
void KeepAllLines(TDM& dm, TKeptLines& kept);

// PostTimeLine (CardEntry.h), kept as a step: "Post Line" keeps the new
// line, "Edit Line" the line before and after. Raises as PostTimeLine does,
// with nothing changed.
TCardStep PostLineStep(TDM& dm, TDocumentState& state, const std::string& startText,
                       const std::string& stopText, const TimeSettings& settings, bool editCurrent);

// DeleteLines (CardEntry.h), kept as one step for all the lines.
TCardStep DeleteLinesStep(TDM& dm, TDocumentState& state,
                          std::vector<engine::TBookmark>& bookmarks);

// Clear and New: BeginRenewStep keeps every line (and for New the employee
// list) before the command runs; FinishRenewStep notes what the command
// left, and for New the file it let go of. A command that stopped short
// drops its step.
TCardStep BeginRenewStep(TDM& dm, const TDocumentState& state, std::string name,
                         bool keepsEmployeeList);
void FinishRenewStep(TCardStep& step, const TDM& dm, const TDocumentState& state,
                     std::optional<TDocumentState::TFileMark> fileBefore = std::nullopt);

// Puts the cards back as they were before `step` / after it: the lines,
// the card shown, both totals, the employee list where the step changed
// it. The data module's Modified becomes `modified`, unless the step
// settles it by the cards' file (FileBefore): then the answer is true, and
// the cards hold nothing unsaved. The change count grows, as for any other
// change.
bool UndoCardStep(TDM& dm, TDocumentState& state, const TCardStep& step, bool modified);
bool RedoCardStep(TDM& dm, TDocumentState& state, const TCardStep& step, bool modified);

}  // namespace horvane
