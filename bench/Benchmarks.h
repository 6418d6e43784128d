// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The measurements, registered with Google Benchmark under names
// "<measurement>/<side>/<lines>", side "horvane", "sqlite" or "raw_file".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace horvane::bench {

// The measurements, by the first part of their names.
inline constexpr const char* kAppend = "append";
inline constexpr const char* kSumEmployee = "sum_employee";
inline constexpr const char* kSumAll = "sum_all";
inline constexpr const char* kStepEmployeeOrder = "step_employee_order";
inline constexpr const char* kSeek = "seek";
inline constexpr const char* kSaveOpen = "save_open";
// The payroll summary of every card (ComputePaySummary), with the break
// rule and daily overtime on and a rate for every employee; Horvane only.
inline constexpr const char* kPaySummary = "pay_summary";
// The main window (bench/WindowBench.h): a document opened until the grid
// has painted its first page, the grid scrolled one page, one line posted
// through the entry handlers.
inline constexpr const char* kWindowOpen = "window_open";
inline constexpr const char* kWindowScroll = "window_scroll";
inline constexpr const char* kWindowPost = "window_post";
// 10,000 lines posted on the card through the entry handlers, each an
// undoable step; memory_bytes is what the process then holds more (the
// lines and their undo history), history_bytes the history's own count.
inline constexpr const char* kWindowUndo = "window_undo";
// What keeping the recovery document costs the window's thread per change
// (bench/RecoveryBench.h), sides "post" and "held".
inline constexpr const char* kRecoveryHold = "recovery_hold";

inline constexpr const char* kHorvane = "horvane";
inline constexpr const char* kSqlite = "sqlite";
inline constexpr const char* kRawFile = "raw_file";
// The window, and the document loaded by the data module alone.
inline constexpr const char* kWindow = "window";
inline constexpr const char* kLoad = "load";

// True for the measurements of the window.
bool IsWindowMeasurement(const std::string& measurement);

// The counter of the window_open runs: bytes held after the document was
// opened, less those held before (tables already open and empty).
inline constexpr const char* kMemoryCounter = "memory_bytes";

// The counter of the window's post and of the recovery document's hold:
// seconds of the calling thread's CPU time per change, which the other
// threads (the recovery document's writer among them) do not move.
inline constexpr const char* kWindowThreadCounter = "window_thread_seconds";

// The calling thread's CPU time so far, in seconds.
double ThreadCpuSeconds();

// Key lookups per seek measurement.
inline constexpr std::size_t kSeeksPerRun = 10000;

// One benchmark to register.
struct BenchmarkPlan {
  std::string measurement;
  std::string side;
  std::size_t lines = 0;
};

std::string BenchmarkName(const BenchmarkPlan& plan);

// Every measurement on every side, for each line count, in an order that
// fills each engine once per line count.
std::vector<BenchmarkPlan> FullPlan(const std::vector<std::size_t>& lineCounts);

// Registers the plans in order. What this build cannot measure (no engine
// yet, or no window without Qt) is left out and named in the returned list.
std::vector<std::string> RegisterBenchmarks(const std::vector<BenchmarkPlan>& plans);

// Closes the engine tables the measurements kept filled, and the window.
// Call before main returns: the engine's process-wide objects must not
// outlive their tables.
void ReleaseBenchmarkTables();

}  // namespace horvane::bench
