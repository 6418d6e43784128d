// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Builds without Qt have no window to measure.
#include <stdexcept>

#include "bench/WindowBench.h"

namespace horvane::bench {

bool WindowAvailable() {
  return false;
}

void MeasureWindow(benchmark::State&, const BenchmarkPlan&) {
  throw std::logic_error("no window in this build");
}

void CloseWindow() {}

void EndWindowBenchmarks() {}

}  // namespace horvane::bench
