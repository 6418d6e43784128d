// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Builds without the engine's table layer measure SQLite alone.
#include <malloc.h>

#include "bench/RecoveryBench.h"
#include "bench/TimeLineStore.h"

namespace horvane::bench {

std::size_t ProcessMemoryBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

bool HorvaneAvailable() {
  return false;
}

std::unique_ptr<TimeLineStore> MakeHorvaneStore() {
  return nullptr;
}

bool RecoveryAvailable() {
  return false;
}

void MeasureRecovery(benchmark::State&, const std::string&, std::size_t) {}

void EndRecoveryBenchmarks() {}

}  // namespace horvane::bench
