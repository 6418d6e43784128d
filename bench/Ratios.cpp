// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/Ratios.h"

#include <cstdio>
#include <set>
#include <tuple>

#include "bench/Benchmarks.h"
#include "bench/Figures.h"
#include "bench/ReportGoal.h"

namespace horvane::bench {

namespace {

// Builds the key that Results stores a run under. PrintSideBySide reads such keys back by taking
// the measurement from before the first slash and the line count from after the last.
std::string Name(const std::string& measurement, const std::string& side, std::size_t lines) {
  return BenchmarkName({measurement, side, lines});
}

// Points into `results` itself, so the pointer stays valid only while the map is unchanged. Null
// means that run did not take place.
const Measured* Find(const Results& results, const std::string& name) {
  const auto found = results.find(name);
  return found == results.end() ? nullptr : &found->second;
}

// How many times faster `horvane` ran than `other`, by time per iteration.
std::optional<double> Speedup(const Results& results, const std::string& other,
                              const std::string& horvane) {
  const Measured* a = Find(results, other);
  const Measured* b = Find(results, horvane);
  // A zero or negative Horvane time gives no ratio rather than infinity. Example: a baseline of
  // 0.3 s against Horvane's 0.1 s gives 3.0, meaning three times faster.
  if (a == nullptr || b == nullptr || b->secondsPerIteration <= 0) return std::nullopt;
  return a->secondsPerIteration / b->secondsPerIteration;
}

// The baseline's counter over Horvane's, both of one name.
std::optional<double> CounterRatio(const Results& results, const std::string& other,
                                   const std::string& horvane, const std::string& counter) {
  const Measured* a = Find(results, other);
  const Measured* b = Find(results, horvane);
  if (a == nullptr || b == nullptr) return std::nullopt;
  const auto at = a->counters.find(counter);
  const auto bt = b->counters.find(counter);
  // Both runs must carry the counter, and Horvane's must be positive to divide by. Baseline over
  // Horvane keeps higher meaning better for Horvane.
  if (at == a->counters.end() || bt == b->counters.end() || bt->second <= 0) return std::nullopt;
  return at->second / bt->second;
}

}  // namespace

std::vector<Goal> Goals(const Results& results) {
  std::vector<Goal> goals;
  for (const Figure& figure : Figures()) {
    const std::string baseline = BenchmarkName(figure.baseline);
    const std::string horvane = BenchmarkName(figure.horvane);
    std::optional<double> measured;
    // A memory figure uses only Horvane's run, with no baseline: document bytes over peak bytes.
    // For example, an 8 MB document held with a 2 MB peak gives 4.
    if (figure.memory) {
      const Measured* run = Find(results, horvane);
      if (run != nullptr && run->counters.count("peak_bytes") != 0 &&
          run->counters.at("peak_bytes") > 0) {
        measured = run->counters.at("document_bytes") / run->counters.at("peak_bytes");
      }
    } else if (!figure.counter.empty()) {
      measured = CounterRatio(results, baseline, horvane, figure.counter);
    } else {
      measured = Speedup(results, baseline, horvane);
    }
    // A goal is added even when `measured` stays empty, so every figure is listed and shown as
    // unmeasured when its runs are missing.
    goals.push_back({figure.name, measured, figure.goal, figure.meaning});
  }
  // The report figure is always appended last, after all figures from Figures().
  goals.push_back(ReportVsCsvGoal(results));
  return goals;
}

void PrintSideBySide(const Results& results, std::ostream& out) {
  // Sorting by line count, then measurement, gives the print order. The set also collapses the
  // several sides of one measurement into a single entry.
  std::set<std::tuple<std::size_t, std::string>> pairs;
  for (const auto& [name, measured] : results) {
    const auto first = name.find('/');
    const auto last = name.rfind('/');
    // Names with fewer than two slashes carry no line count and are skipped.
    if (first == std::string::npos || first == last) continue;
    // For example, "append/horvane/100000" becomes (100000, "append").
    pairs.insert({std::stoul(name.substr(last + 1)), name.substr(0, first)});
  }
  if (pairs.empty()) return;
  out << "\nHorvane against SQLite (times faster; above 1 Horvane is faster)\n";
  // Each row is formatted into this buffer, and snprintf cuts off anything longer than 199
  // characters.
  char line[200];
  for (const auto& [lines, measurement] : pairs) {
    const auto speedup =
        Speedup(results, Name(measurement, kSqlite, lines), Name(measurement, kHorvane, lines));
    // A pair that lacks either the SQLite run or the Horvane run prints nothing.
    if (speedup) {
      std::snprintf(line, sizeof line, "  %-20s %6s lines  %8.3f\n", measurement.c_str(),
                    LineCountName(lines).c_str(), *speedup);
      out << line;
    }
  }
  out << "\nSaving plus a checked open of a document, against memcpy + file write + read of its "
         "bytes\n";
  for (const auto& [lines, measurement] : pairs) {
    if (measurement != kSaveOpen) continue;
    const Measured* raw = Find(results, Name(kSaveOpen, kRawFile, lines));
    // Without the raw-file floor there is nothing to divide by, so both engines are skipped for
    // that size.
    if (raw == nullptr) continue;
    for (const char* side : {kHorvane, kSqlite}) {
      const Measured* engine = Find(results, Name(kSaveOpen, side, lines));
      if (engine == nullptr) continue;
      // Engine time over raw time: 1.00 matches the floor, and larger numbers are slower. A
      // missing document_bytes prints as 0.
      std::snprintf(
          line, sizeof line, "  %-8s %6s lines  %8.2f times the raw file (%.0f bytes)\n", side,
          LineCountName(lines).c_str(), engine->secondsPerIteration / raw->secondsPerIteration,
          engine->counters.count("document_bytes") != 0 ? engine->counters.at("document_bytes")
                                                        : 0.0);
      out << line;
    }
  }
  for (const auto& [lines, measurement] : pairs) {
    if (measurement != kSaveOnly && measurement != kOpenOnly) continue;
    const Measured* raw = Find(results, Name(measurement, kRawFile, lines));
    const Measured* engine = Find(results, Name(measurement, kHorvane, lines));
    if (raw == nullptr || engine == nullptr) continue;
    // Only Horvane is set against the raw write or read here. Times are scaled to milliseconds by
    // 1e3.
    std::snprintf(line, sizeof line, "  %-9s %6s lines  %8.2f times the raw %s (%.1f against %.1f ms)\n",
                  measurement.c_str(), LineCountName(lines).c_str(),
                  engine->secondsPerIteration / raw->secondsPerIteration,
                  measurement == kSaveOnly ? "write" : "read", engine->secondsPerIteration * 1e3,
                  raw->secondsPerIteration * 1e3);
    out << line;
  }
  out << "\nMemory per line (bytes)\n";
  for (const auto& [lines, measurement] : pairs) {
    if (measurement != kAppend) continue;
    for (const char* side : {kHorvane, kSqlite}) {
      const Measured* m = Find(results, Name(kAppend, side, lines));
      if (m == nullptr || m->counters.count("bytes_per_line") == 0) continue;
      std::snprintf(line, sizeof line, "  %-8s %6s lines  %8.1f\n", side,
                    LineCountName(lines).c_str(), m->counters.at("bytes_per_line"));
      out << line;
    }
  }
  // The window heading is printed once, and only if some window measurement ran.
  bool windowTitle = false;
  for (const auto& [lines, measurement] : pairs) {
    if (!IsWindowMeasurement(measurement)) continue;
    if (!windowTitle) {
      out << "\nThe window (ms per iteration; memory added by the open document, MB)\n";
      windowTitle = true;
    }
    for (const char* side : {kWindow, kLoad}) {
      const Measured* m = Find(results, Name(measurement, side, lines));
      if (m == nullptr) continue;
      std::snprintf(line, sizeof line, "  %-14s %-7s %6s lines  %10.3f ms", measurement.c_str(),
                    side, LineCountName(lines).c_str(), m->secondsPerIteration * 1e3);
      out << line;
      const auto memory = m->counters.find(kMemoryCounter);
      if (memory != m->counters.end()) {
        // The memory counter is in bytes, and dividing by 1e6 gives MB.
        std::snprintf(line, sizeof line, "  %8.1f MB", memory->second / 1e6);
        out << line;
      }
      out << "\n";
    }
  }
}

void PrintGoals(const std::vector<Goal>& goals, std::ostream& out) {
  out << "\nFigures to beat (measured above goal meets it)\n";
  for (const Goal& goal : goals) {
    // The first pass explains each goal for readers. The second pass prints one machine-readable
    // "ratio" line per goal.
    out << "  " << goal.name << ": " << goal.meaning
        << (goal.measured ? "" : " -- not measured in this run") << "\n";
  }
  char line[200];
  for (const Goal& goal : goals) {
    // An unmeasured goal prints 0.000 and was flagged as not measured in the first pass. %.3g
    // prints a goal of 1/3 as 0.333.
    std::snprintf(line, sizeof line, "ratio %s %.3f goal %.3g\n", goal.name.c_str(),
                  goal.measured.value_or(0.0), goal.goal);
    out << line;
  }
}

}  // namespace horvane::bench
