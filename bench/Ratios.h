// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Ratios between the measurements of one run. Every ratio is oriented so
// that higher is better for Horvane.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace horvane::bench {

// What one benchmark run measured.
struct Measured {
  double secondsPerIteration = 0;
  std::map<std::string, double> counters;
};

// Results by benchmark name ("append/horvane/100000").
using Results = std::map<std::string, Measured>;

// A figure to beat: `measured` meets the goal when it is above `goal`.
struct Goal {
  std::string name;
  std::optional<double> measured;  // empty when a run it needs is missing
  double goal = 0;
  std::string meaning;
};

std::vector<Goal> Goals(const Results& results);

// Prints Horvane against SQLite (and the raw file baseline) for every
// measurement and line count that ran on both sides, and the memory per
// line.
void PrintSideBySide(const Results& results, std::ostream& out);

// Prints each goal as "ratio <name> <measured> goal <goal>", one a line,
// after a line explaining each.
void PrintGoals(const std::vector<Goal>& goals, std::ostream& out);

}  // namespace horvane::bench
