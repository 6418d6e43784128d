#include "bench/Ratios.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "bench/Benchmarks.h"
#include "bench/ReportGoal.h"

namespace horvane::bench {

namespace {

std::string Name(const std::string& measurement, const std::string& side, std::size_t lines) {
  return BenchmarkName({measurement, side, lines});
}

const Measured* Find(const Results& results, const std::string& name) {
  const auto found = results.find(name);
  return found == results.end() ? nullptr : &found->second;
}

// How many times faster `horvane` ran than `other`, by time per iteration.
std::optional<double> Speedup(const Results& results, const std::string& other,
                              const std::string& horvane) {
  const Measured* a = Find(results, other);
  const Measured* b = Find(results, horvane);
  if (a == nullptr || b == nullptr || b->secondsPerIteration <= 0) return std::nullopt;
  return a->secondsPerIteration / b->secondsPerIteration;
}

// Per-operation cost at a large and a small table, against the log n growth
// a B-tree allows: (log big / log small) / (cost big / cost small). At 1 or
// more the cost grew no faster than log n.
std::optional<double> LogGrowth(const Results& results, const std::string& measurement,
                                std::size_t small, std::size_t big) {
  const Measured* a = Find(results, Name(measurement, kHorvane, small));
  const Measured* b = Find(results, Name(measurement, kHorvane, big));
  if (a == nullptr || b == nullptr || a->itemsPerIteration <= 0 || b->itemsPerIteration <= 0) {
    return std::nullopt;
  }
  const double costSmall = a->secondsPerIteration / a->itemsPerIteration;
  const double costBig = b->secondsPerIteration / b->itemsPerIteration;
  if (costBig <= 0 || costSmall <= 0) return std::nullopt;
  const double allowed = std::log(static_cast<double>(big)) / std::log(static_cast<double>(small));
  return allowed / (costBig / costSmall);
}

std::string Lines(std::size_t lines) {
  if (lines % 1000000 == 0) return std::to_string(lines / 1000000) + "M";
  if (lines % 1000 == 0) return std::to_string(lines / 1000) + "k";
  return std::to_string(lines);
}

}  // namespace

std::vector<Goal> Goals(const Results& results) {
  constexpr std::size_t k10k = 10000, k100k = 100000, k1M = 1000000;
  std::vector<Goal> goals;
  for (std::size_t lines : {k100k, k1M}) {
    goals.push_back(
        {"append_vs_sqlite_" + Lines(lines),
         Speedup(results, Name(kAppend, kSqlite, lines), Name(kAppend, kHorvane, lines)), 1.5,
         "lines appended per second, Horvane / SQLite, " + Lines(lines) + " lines"});
  }
  goals.push_back(
      {"filtered_sum_vs_sqlite_full_sum_1M",
       Speedup(results, Name(kSumAll, kSqlite, k1M), Name(kSumEmployee, kHorvane, k1M)), 2.0,
       "one employee's elapsed sum through the filter, against SQLite's SUM over all lines, 1M"});
  goals.push_back({"save_open_vs_raw_file_1M",
                   Speedup(results, Name(kSaveOpen, kRawFile, k1M), Name(kSaveOpen, kHorvane, k1M)),
                   0.2,
                   "memcpy + write + read of the document's bytes / Horvane save + open, 1M "
                   "(0.2 = within 5 times)"});
  goals.push_back({"append_log_growth", LogGrowth(results, kAppend, k10k, k1M), 1.0,
                   "cost per append 10k -> 1M lines against log n growth"});
  goals.push_back({"seek_log_growth", LogGrowth(results, kSeek, k10k, k1M), 1.0,
                   "cost per key lookup 10k -> 1M lines against log n growth"});
  goals.push_back(ReportVsCsvGoal(results));
  return goals;
}

void PrintSideBySide(const Results& results, std::ostream& out) {
  std::set<std::tuple<std::size_t, std::string>> pairs;
  for (const auto& [name, measured] : results) {
    const auto first = name.find('/');
    const auto last = name.rfind('/');
    if (first == std::string::npos || first == last) continue;
    pairs.insert({std::stoul(name.substr(last + 1)), name.substr(0, first)});
  }
  if (pairs.empty()) return;
  out << "\nHorvane against SQLite (times faster; above 1 Horvane is faster)\n";
  char line[200];
  for (const auto& [lines, measurement] : pairs) {
    const auto speedup =
        Speedup(results, Name(measurement, kSqlite, lines), Name(measurement, kHorvane, lines));
    if (speedup) {
      std::snprintf(line, sizeof line, "  %-20s %6s lines  %8.3f\n", measurement.c_str(),
                    Lines(lines).c_str(), *speedup);
      out << line;
    }
  }
  out << "\nSaving plus opening a document, against memcpy + file write + read of its bytes\n";
  for (const auto& [lines, measurement] : pairs) {
    if (measurement != kSaveOpen) continue;
    const Measured* raw = Find(results, Name(kSaveOpen, kRawFile, lines));
    if (raw == nullptr) continue;
    for (const char* side : {kHorvane, kSqlite}) {
      const Measured* engine = Find(results, Name(kSaveOpen, side, lines));
      if (engine == nullptr) continue;
      std::snprintf(
          line, sizeof line, "  %-8s %6s lines  %8.2f times the raw file (%.0f bytes)\n", side,
          Lines(lines).c_str(), engine->secondsPerIteration / raw->secondsPerIteration,
          engine->counters.count("document_bytes") != 0 ? engine->counters.at("document_bytes")
                                                        : 0.0);
      out << line;
    }
  }
  out << "\nMemory per line (bytes)\n";
  for (const auto& [lines, measurement] : pairs) {
    if (measurement != kAppend) continue;
    for (const char* side : {kHorvane, kSqlite}) {
      const Measured* m = Find(results, Name(kAppend, side, lines));
      if (m == nullptr || m->counters.count("bytes_per_line") == 0) continue;
      std::snprintf(line, sizeof line, "  %-8s %6s lines  %8.1f\n", side, Lines(lines).c_str(),
                    m->counters.at("bytes_per_line"));
      out << line;
    }
  }
}

void PrintGoals(const std::vector<Goal>& goals, std::ostream& out) {
  out << "\nFigures to beat (measured above goal meets it)\n";
  for (const Goal& goal : goals) {
    out << "  " << goal.name << ": " << goal.meaning
        << (goal.measured ? "" : " -- not measured in this run") << "\n";
  }
  char line[200];
  for (const Goal& goal : goals) {
    std::snprintf(line, sizeof line, "ratio %s %.3f goal %.3g\n", goal.name.c_str(),
                  goal.measured.value_or(0.0), goal.goal);
    out << line;
  }
}

}  // namespace horvane::bench
