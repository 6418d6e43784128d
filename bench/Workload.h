// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time lines every benchmark stores, the same for both engines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace horvane::bench {

// One shift as the operator keys it in: an employee, start and stop texts in
// normal form on the 24-hour clock, and the elapsed time in milliseconds as
// the time table stores it. Fixed arrays keep a million lines in one compact
// block, so that making them costs nothing inside a measurement.
struct TimeLine {
  char employee[26];
  char start[11];
  char stop[11];
  std::int32_t elapsedMs;

  std::string_view Employee() const { return employee; }
  std::string_view Start() const { return start; }
  std::string_view Stop() const { return stop; }
};

// Lines per employee card: two weeks of shifts. Cards are keyed in one after
// the other, so the lines of one employee are consecutive, while the IDs
// themselves come in no particular order (the "Employee" index gets inserts
// all over its range).
inline constexpr std::size_t kLinesPerCard = 20;

// The first `count` lines of the one endless deterministic workload: the
// lines of a smaller workload are a prefix of a larger one. The result stays
// valid until a larger workload is asked for.
std::span<const TimeLine> Workload(std::size_t count);

// The employee ID of card `card` (0-based).
std::string_view EmployeeOfCard(std::size_t card);

// The card whose lines the filtered sums select in a workload of `count`
// lines: one in the middle, so neither end of an index favours it.
std::size_t ProbeCard(std::size_t count);

// Exact sums of a workload, to check each engine's answer against.
std::int64_t ElapsedMsOfCard(std::span<const TimeLine> lines, std::size_t card);
std::int64_t ElapsedMsOfAll(std::span<const TimeLine> lines);
// Different employee IDs, ignoring case (two cards may draw the same ID).
std::size_t EmployeesOf(std::span<const TimeLine> lines);

}  // namespace horvane::bench
