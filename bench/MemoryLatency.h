// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How long one read of memory takes on this machine when each read needs
// the one before it, as a key lookup's steps do. Printed beside the
// figures: it is what a lookup in a table far larger than the processor's
// caches pays for every page or record it touches there.
#pragma once

#include <cstddef>
#include <ostream>

namespace horvane::bench {

// Nanoseconds per read while chasing a random cycle through a buffer of
// `megabytes` (asked for in large pages, as the engine's memory files are).
// 0 when the memory cannot be had.
double DependentReadNanoseconds(std::size_t megabytes);

// One line: the time per dependent read in a buffer that fits the caches
// and in one that does not.
void PrintMemoryLatency(std::ostream& out);

}  // namespace horvane::bench
