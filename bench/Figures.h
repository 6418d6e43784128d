// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The figures to beat: each divides a baseline's time by Horvane's time for
// the same work on the same lines (or the window's time at 10k lines by its
// time at 1M, or bytes by bytes), so that every figure reads higher is
// better and a figure above its goal meets it. The summary runs exactly the
// measurements these figures name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bench/Benchmarks.h"

namespace horvane::bench {

struct Figure {
  std::string name;
  // The baseline's measurement (SQLite's or the raw file's) and Horvane's,
  // both doing the work `meaning` describes.
  BenchmarkPlan baseline;
  BenchmarkPlan horvane;
  double goal = 0;
  std::string meaning;
  // Empty: the figure divides the times per iteration. Otherwise it divides
  // this counter of the baseline's run by the same counter of Horvane's
  // (bytes, where less is better as with times).
  std::string counter;
  // A memory figure has no baseline run: it is the document's size over the
  // peak memory of Horvane's run (its counters), so higher is better too.
  bool memory = false;
};

// In the order the summary prints them.
std::vector<Figure> Figures();

// Every measurement the figures need, each once, grouped by line count and
// side so that a run without interleaving fills each table once.
std::vector<BenchmarkPlan> SummaryPlan();

// "10k", "1M", "2500": a line count as figure names carry it.
std::string LineCountName(std::size_t lines);

}  // namespace horvane::bench
