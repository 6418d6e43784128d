// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/Figures.h"

#include <algorithm>
#include <tuple>

#include "bench/CommandMemory.h"
#include "bench/RecoveryBench.h"

namespace horvane::bench {

namespace {

constexpr std::size_t k10k = 10000, k100k = 100000, k1M = 1000000;

// A time figure: SQLite's run is the baseline, Horvane's does the same measurement on the same
// lines, and the empty counter makes the figure divide times per iteration.
Figure AgainstSqlite(const std::string& name, const char* measurement, std::size_t lines,
                     double goal, const std::string& meaning) {
  return {name, {measurement, kSqlite, lines}, {measurement, kHorvane, lines}, goal, meaning, {}};
}

// The window side comes after the plain load it is compared with.
int SideRank(const std::string& side) {
  if (side == kSqlite) return 0;
  if (side == kHorvane) return 1;
  return 2;
}

// Appends come first: an append leaves its filled table behind for the
// measurements after it.
int MeasurementRank(const std::string& measurement) {
  // Append ranks before every other measurement; Figures adds the appends last, so without this
  // they would run after the lookups and sums that use the table they fill.
  return measurement == kAppend ? 0 : 1;
}

}  // namespace

// Whole millions win over whole thousands: 1,000,000 gives "1M", 10,000 gives "10k", 1,500,000
// gives "1500k" and 2500 stays "2500".
std::string LineCountName(std::size_t lines) {
  if (lines % 1000000 == 0) return std::to_string(lines / 1000000) + "M";
  if (lines % 1000 == 0) return std::to_string(lines / 1000) + "k";
  return std::to_string(lines);
}

// Each ratio puts on top what should be smaller than the bottom when higher is to mean better: the
// baseline's time over Horvane's, the document over the peak, the 10k time over the 1M time.
std::vector<Figure> Figures() {
  std::vector<Figure> figures;
  figures.push_back(
      AgainstSqlite("seek_vs_sqlite_1M", kSeek, k1M, 2.0,
                    "10,000 key lookups of random lines, SQLite's time / Horvane's, 1M lines"));
  figures.push_back(AgainstSqlite(
      "sum_employee_vs_sqlite_indexed_1M", kSumEmployee, k1M, 1.5,
      "one employee's elapsed sum through the program's filter, against SQLite's SUM on its "
      "case-insensitive index, 1M lines"));
  figures.push_back(
      AgainstSqlite("sum_all_vs_sqlite_1M", kSumAll, k1M, 1.5,
                    "the elapsed sum over every line through TDM::SumAllElapsed, against SQLite's "
                    "SELECT SUM(Elapsed), 1M lines"));
  // Goal 0.5 reads as the pay summary taking at most twice the plain sum over every line, e.g. 0.4
  // s against 0.8 s gives exactly 0.5.
  figures.push_back({"pay_summary_vs_sum_all_1M",
                     {kSumAll, kHorvane, k1M},
                     {kPaySummary, kHorvane, k1M},
                     0.5,
                     "the elapsed sum over every line / the pay summary of every card (break "
                     "rule and daily overtime on, a rate for every employee), 1M lines (0.5 = "
                     "within 2 times)",
                     {}});
  figures.push_back(AgainstSqlite(
      "step_employee_order_vs_sqlite_1M", kStepEmployeeOrder, k1M, 1.5,
      "every line in employee order on the \"Employee\" index, against SQLite's ORDER BY on "
      "its index, 1M lines"));
  figures.push_back(AgainstSqlite(
      "open_checked_vs_sqlite_1M", kSaveOpen, k1M, 1.5,
      "save plus checked open, against SQLite's serialize, write, read, deserialize and "
      "integrity_check, 1M lines"));
  // The raw_file side only copies, writes and reads the bytes, so the goal is lower: 0.33 lets
  // Horvane take up to about three times as long.
  figures.push_back({"save_open_vs_raw_file_1M",
                     {kSaveOpen, kRawFile, k1M},
                     {kSaveOpen, kHorvane, k1M},
                     0.33,
                     "memcpy + write + read of the document's bytes / Horvane save + checked "
                     "open, 1M lines (0.33 = within 3 times)",
                     {}});
  for (std::size_t lines : {k10k, k100k, k1M}) {
    figures.push_back(AgainstSqlite(
        "append_vs_sqlite_" + LineCountName(lines), kAppend, lines, 1.5,
        "lines appended per second, Horvane / SQLite, " + LineCountName(lines) + " lines"));
  }
  // A command may hold the document's tables and one more copy of the
  // document on its way to or from the file, not the whole input as well.
  for (const char* command : {kImportPeak, kExportPeak}) {
    // Memory figures leave `baseline` default-built; SummaryPlan skips it and the figure comes
    // from the counters of Horvane's run alone.
    Figure figure;
    figure.name = std::string(command) + "_vs_document_1M";
    figure.horvane = {command, kHorvane, k1M};
    figure.goal = 0.4;
    figure.memory = true;
    figure.meaning = std::string("document size / peak memory of horvane-cli ") +
                     (command == kImportPeak ? "import of a CSV" : "export --format json") +
                     ", 1M lines (0.4 = a peak of 2.5 times the document)";
    figures.push_back(figure);
  }
  // The window: against the data module alone, against itself at 10k lines.
  figures.push_back({"window_open_vs_load_1M",
                     {kWindowOpen, kLoad, k1M},
                     {kWindowOpen, kWindow, k1M},
                     1 / 1.3,
                     "LoadDocument alone / the window opening the same document until the grid "
                     "has painted its first page, 1M lines (0.77 = within 1.3 times)",
                     {}});
  figures.push_back({"window_scroll_1M_vs_10k",
                     {kWindowScroll, kWindow, k10k},
                     {kWindowScroll, kWindow, k1M},
                     0.5,
                     "one page scrolled and painted in the grid, at 10k lines / at 1M lines "
                     "(0.5 = within 2 times)",
                     {}});
  figures.push_back({"window_post_1M_vs_10k",
                     {kWindowPost, kWindow, k10k},
                     {kWindowPost, kWindow, k1M},
                     0.5,
                     "one line typed in and posted with Enter, grid painted, at 10k lines / at "
                     "1M lines (0.5 = within 2 times)",
                     {}});
  // The same two runs as window_open_vs_load_1M, divided by kMemoryCounter instead of time;
  // SummaryPlan plans those runs once.
  figures.push_back({"window_memory_1M",
                     {kWindowOpen, kLoad, k1M},
                     {kWindowOpen, kWindow, k1M},
                     1 / 1.1,
                     "memory the loaded tables take / memory the window takes showing the same "
                     "document, 1M lines (0.91 = within 10% more)",
                     kMemoryCounter});
  // Goal 10 means the undo run's added bytes are at most a tenth of what the open window holds,
  // e.g. 1 GB against 100 MB of posts and history.
  figures.push_back({"window_undo_memory_1M",
                     {kWindowOpen, kWindow, k1M},
                     {kWindowUndo, kWindow, k1M},
                     10,
                     "memory the window takes showing a 1M-line document / memory 10,000 "
                     "undoable posts on it add, lines and history (10 = at most 10% more)",
                     kMemoryCounter});
  // The recovery document: the window's thread per change, against what
  // the same thread spends on the change itself, a line typed and posted.
  figures.push_back({"recovery_hold_vs_post_1M",
                     {kWindowPost, kWindow, k1M},
                     {kRecoveryHold, kHeld, k1M},
                     1,
                     "one line typed in and posted in the window / the window thread's time per "
                     "change for the recovery document (snapshot, and pages kept while it is "
                     "written), 1M lines, both in the thread's CPU time",
                     kWindowThreadCounter});
  return figures;
}

// Dedupes by BenchmarkName, scanning the plan so far on each add, so a run several figures share,
// such as window_open/load/1M or window_post/window/1M, is planned once.
std::vector<BenchmarkPlan> SummaryPlan() {
  std::vector<BenchmarkPlan> plan;
  const auto add = [&plan](const BenchmarkPlan& wanted) {
    const bool known = std::any_of(plan.begin(), plan.end(), [&wanted](const BenchmarkPlan& p) {
      return BenchmarkName(p) == BenchmarkName(wanted);
    });
    if (!known) plan.push_back(wanted);
  };
  for (const Figure& figure : Figures()) {
    if (!figure.memory) add(figure.baseline);
    add(figure.horvane);
  }
  // Orders by lines, then side, then append first; at 10k this gives append/sqlite,
  // append/horvane, then the window's scroll and post, all before any 100k run, with figure order
  // kept among equals.
  std::stable_sort(plan.begin(), plan.end(), [](const BenchmarkPlan& a, const BenchmarkPlan& b) {
    return std::make_tuple(a.lines, SideRank(a.side), MeasurementRank(a.measurement)) <
           std::make_tuple(b.lines, SideRank(b.side), MeasurementRank(b.measurement));
  });
  return plan;
}

}  // namespace horvane::bench
