// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The values a document may hold, checked one by one.
//
// The engine's own checks see only structure: a byte changed inside a value
// leaves a document that still opens. These checks refuse what no operator
// could have entered, so that a damaged value is never shown as a total,
// a time or an employee. Each answers an empty text when the value is
// sound and otherwise one sentence saying what is wrong, with the value
// quoted (QuotedForMessage).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace horvane {

// The longest stored elapsed time: the last millisecond of a day.
inline constexpr std::int64_t kMaxElapsedMs = 86'399'999;

// `text` in quotes for a message: control characters as \xNN, and cut
// after 40 characters (bytes for Windows-1252, characters for UTF-8) with
// "..." so that a huge field never floods a message.
std::string QuotedForMessage(std::string_view text, bool utf8);

// The pay period ending date as stored (days since 1899-12-30, nothing when
// null): a whole day from 2000-01-01, the earliest the window accepts, to
// 9999-12-31.
std::string PayDateProblem(std::optional<double> dayNumber);

// One entry of the employee list: an ID that EmployeeIdProblem accepts,
// not empty and in upper case, as the employee box keeps it.
std::string EmployeeListEntryProblem(const std::string& entry);

// The employee list as the window keeps it: sorted (the byte order of the
// upper-case IDs) with no entry twice. One text per problem; the entries
// themselves are EmployeeListEntryProblem's.
std::vector<std::string> EmployeeListOrderProblems(const std::vector<std::string>& entries);

// The bytes of a block of text lines a document carries (the employee
// list, the settings lines) as a save writes them: every line followed by
// CR LF, the last one too, no other line end and no zero byte (a reader
// stops at one, so a damaged block would read as a shorter one). `what`
// names the block. Empty when sound, else the first fault found.
std::string TextLinesBlockProblem(std::string_view bytes, std::string_view what);

// The settings lines: each of the nine settings that is present holds a
// value the settings store takes (SettingsRules.h: booleans a number,
// Rounding 0 to 8, fonts in their seven fields with a size of 4 to 96
// points). Lines the settings file may carry besides stay unchecked, as
// the program keeps them. One text per problem.
std::vector<std::string> SettingsLinesProblems(const std::vector<std::string>& lines);

// One stored time line.
struct TStoredLine {
  std::string Employee;
  std::string Start;
  std::string Stop;
  // Null as nothing.
  std::optional<double> Elapsed;
};

// What is wrong with the values of `line`, one text each: an employee ID
// EmployeeIdProblem refuses; a stop text that is not in normal form under
// the units its separator says and a clock its suffix allows (the empty
// stop only on the 24-hour clock); a start text that is neither in normal
// form nor one the start edit held unchecked (the window posts the start as
// it stands when the focus reached the stop edit by another route: a text
// of the entry mask's shape that reads as a time, the empty one included);
// start and stop of no common clock or unit; an elapsed time that is null
// or outside 0 to kMaxElapsedMs.
std::vector<std::string> StoredLineProblems(const TStoredLine& line);

// True when the stored elapsed time of `line` (whose values are sound) is
// what its start and stop texts give under one of the nine rounding options
// and one clock the texts allow: every line entered under any setting
// passes.
bool ElapsedMatchesTexts(const TStoredLine& line);

// The two checks above for the many lines of one document. A document's
// lines repeat a few thousand time texts at most, and the clocks and units
// under which each text is in normal form (most of a line's check) are
// worked out once per text and then remembered, up to a bound, so that a
// document of distinct texts costs no more memory than the bound. What a
// text reads as under each rounding option is remembered with it, so a
// line's elapsed time is tried against its texts without reading them
// again. The answers are those of the free functions.
class TStoredLineChecker {
 public:
  TStoredLineChecker();
  ~TStoredLineChecker();
  TStoredLineChecker(const TStoredLineChecker&) = delete;
  TStoredLineChecker& operator=(const TStoredLineChecker&) = delete;

  std::vector<std::string> Problems(const TStoredLine& line);
  // For a line without problems, as ElapsedMatchesTexts.
  bool ElapsedMatches(const TStoredLine& line);

  // Both at once, each text looked up once: ElapsedMatches is false
  // whenever there are problems.
  struct TVerdict {
    std::vector<std::string> Problems;
    bool ElapsedMatches = false;
  };
  TVerdict Check(const TStoredLine& line);

  // Texts remembered at most, start and stop texts together.
  static constexpr std::size_t kRemembered = 1 << 16;

 private:
  struct TMemo;
  std::unique_ptr<TMemo> memo_;
};

}  // namespace horvane
