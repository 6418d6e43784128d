// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// horvane-bench: Horvane's engine and SQLite side by side, in one run.
//
//   horvane-bench                  every measurement at 10k, 100k and 1M lines
//   horvane-bench --lines=1000,5000  the same at the line counts given
//   horvane-bench --summary        only the figures to beat, each measured
//                                  three times in random order, the fastest
//                                  counting; the output ends with one
//                                  "ratio <name> <measured> goal <goal>" line
//                                  each
//
// Any other option goes to Google Benchmark (--benchmark_filter=...,
// --benchmark_min_time=...).
//
// Times are the process's CPU time (user and system, so file writes and
// reads count): on a shared machine the wall clock also measures the
// neighbours.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Benchmarks.h"
#include "bench/Figures.h"
#include "bench/MemoryLatency.h"
#include "bench/Ratios.h"

namespace {

using horvane::bench::Measured;
using horvane::bench::Results;

// Shows every run as usual and keeps its figures for the ratios.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CollectingReporter(Results& results)
      : benchmark::ConsoleReporter(OO_Tabular), results_(results) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations <= 0) {
        if (run.error_occurred) failed_ = true;
        continue;
      }
      Measured measured;
      const double iterations = static_cast<double>(run.iterations);
      measured.secondsPerIteration = run.cpu_accumulated_time / iterations;
      for (const auto& [name, counter] : run.counters) measured.counters[name] = counter.value;
      // The name as registered, without Google Benchmark's suffixes. Of
      // repetitions the fastest counts: a slow spell of a shared machine
      // only ever makes a run slower.
      const auto [kept, added] = results_.try_emplace(run.run_name.function_name, measured);
      if (!added && measured.secondsPerIteration < kept->second.secondsPerIteration) {
        kept->second = measured;
      }
    }
  }

  bool Failed() const { return failed_; }

 private:
  Results& results_;
  bool failed_ = false;
};

bool ParseLines(const char* text, std::vector<std::size_t>& lines) {
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    try {
      std::size_t used = 0;
      const unsigned long value = std::stoul(item, &used);
      if (used != item.size() || value == 0) return false;
      lines.push_back(value);
    } catch (const std::exception&) {
      return false;
    }
  }
  return !lines.empty();
}

}  // namespace

int main(int argc, char** argv) {
  bool summary = false;
  std::vector<std::size_t> lines;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--summary") == 0) {
      summary = true;
    } else if (std::strncmp(argv[i], "--lines=", 8) == 0) {
      if (!ParseLines(argv[i] + 8, lines)) {
        std::fprintf(stderr, "horvane-bench: --lines wants counts like 10000,100000\n");
        return 2;
      }
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (lines.empty()) lines = {10000, 100000, 1000000};

  // A ratio divides two times taken a while apart, and this machine's
  // neighbours slow it down in spells: the summary measures every figure
  // three times in random order and keeps the fastest of each, unless the
  // command line says otherwise.
  std::string repetitions = "--benchmark_repetitions=3";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  if (summary) {
    const auto given = [&](const char* option) {
      return std::any_of(rest.begin() + 1, rest.end(), [option](const char* argument) {
        return std::strncmp(argument, option, std::strlen(option)) == 0;
      });
    };
    if (!given("--benchmark_repetitions")) rest.push_back(repetitions.data());
    if (!given("--benchmark_enable_random_interleaving")) rest.push_back(interleaving.data());
  }

  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 2;

  const auto plan = summary ? horvane::bench::SummaryPlan() : horvane::bench::FullPlan(lines);
  const auto skipped = horvane::bench::RegisterBenchmarks(plan);
  for (const std::string& name : skipped) {
    std::cout << "not measured (not in this build): " << name << "\n";
  }

  Results results;
  CollectingReporter reporter(results);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  horvane::bench::ReleaseBenchmarkTables();

  horvane::bench::PrintSideBySide(results, std::cout);
  if (summary) {
    horvane::bench::PrintMemoryLatency(std::cout);
    horvane::bench::PrintGoals(horvane::bench::Goals(results), std::cout);
  }
  return reporter.Failed() ? 1 : 0;
}
