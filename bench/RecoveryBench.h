// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What keeping a recovery document costs the window's thread, against what
// posting one line costs it, on a time table of many lines.
//
// The data module is used as the window uses it: lines posted through
// PostTimeLine, the recovery keeper's Tick as the window's timer calls it,
// the recovery document written on the keeper's own thread. No other
// Horvane tables may be open meanwhile (they share the memory database).
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace horvane::bench {

// The sides of the recovery_hold measurement.
inline constexpr const char* kPostAlone = "post";  // one line posted, no recovery document
inline constexpr const char* kHeld = "held";       // the recovery machinery per change

// False when this build has no recovery document.
bool RecoveryAvailable();

// Side kPostAlone: the thread's time to post one line. Side kHeld: per
// change, the thread's time in Tick when it freezes the table and hands a
// write over, plus what the next post costs beyond a post without a
// recovery document (the pages it copies aside while the write runs).
// Every change is measured as the worst one: a fresh snapshot each time,
// so the post after it copies the most pages.
void MeasureRecovery(benchmark::State& state, const std::string& side, std::size_t lines);

// Drops the table the measurements kept filled.
void EndRecoveryBenchmarks();

}  // namespace horvane::bench
