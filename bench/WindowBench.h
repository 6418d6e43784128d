// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's main window under measurement: opening a document until
// the time card grid has painted its first page, scrolling the grid a page,
// and posting a line through the entry handlers, on Qt's offscreen platform.
//
// The window uses the same process-wide memory tables as the engine side of
// the other measurements, so it is closed before any other Horvane tables
// are made (CloseWindow), and no other tables may be open while a window
// measurement runs.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/Benchmarks.h"

namespace horvane::bench {

// False when this build has no window (Qt missing).
bool WindowAvailable();

// Runs the window measurement `plan` names (kWindowOpen, kWindowScroll or
// kWindowPost; side kWindow, or kLoad for LoadDocument alone), checking its
// answers. Throws on an engine or window error.
void MeasureWindow(benchmark::State& state, const BenchmarkPlan& plan);

// Closes the window and with it its tables; the application object stays
// for the next window measurement.
void CloseWindow();

// Closes the window and ends the application object. Call before main
// returns.
void EndWindowBenchmarks();

}  // namespace horvane::bench
