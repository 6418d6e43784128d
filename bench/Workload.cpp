// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/Workload.h"

#include <cctype>
#include <cstdio>
#include <deque>
#include <set>
#include <string>

namespace horvane::bench {

namespace {

// SplitMix64: cheap, well mixed, and the same on every machine.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

void WriteClock(char* out, int minutesOfDay) {
  // Hours wrap modulo 24, but starts reach at most 659 minutes and shifts 600, so a stop is at
  // most 1259 minutes, 20:59; the size 11 matches the start and stop arrays.
  std::snprintf(out, 11, "%02d:%02d", minutesOfDay / 60 % 24, minutesOfDay % 60);
}

std::vector<TimeLine>& Lines() {
  static std::vector<TimeLine> lines;
  return lines;
}

// IDs are made once per card and kept, so that a string_view to one stays
// valid for the whole run.
std::deque<std::string>& Ids() {
  static std::deque<std::string> ids;
  return ids;
}

}  // namespace

std::string_view EmployeeOfCard(std::size_t card) {
  auto& ids = Ids();
  // IDs are grown up to `card` on demand; a deque's push_back leaves earlier strings in place, so
  // views handed out stay valid.
  while (ids.size() <= card) {
    char id[26];
    // "EMP-" plus eight digits is 12 characters, well inside 26; the modulo keeps eight digits, so
    // two cards can draw the same ID.
    std::snprintf(id, sizeof id, "EMP-%08llu",
                  static_cast<unsigned long long>(Mix(ids.size()) % 100000000ULL));
    ids.emplace_back(id);
  }
  return ids[card];
}

std::span<const TimeLine> Workload(std::size_t count) {
  auto& lines = Lines();
  // Only grows: lines already made are kept, so a smaller workload is a prefix of a larger one.
  if (lines.size() < count) {
    lines.reserve(count);
    for (std::size_t i = lines.size(); i < count; ++i) {
      // Example: r % 300 = 120 gives start 480 (08:00); (r >> 16) % 361 = 30 gives length 270,
      // stop 12:30, elapsedMs 16,200,000.
      const std::uint64_t r = Mix(i + 0x5EED);
      TimeLine line{};
      const std::string_view id = EmployeeOfCard(i / kLinesPerCard);
      // At most 25 characters are copied into the zeroed line, so the terminator survives.
      id.copy(line.employee, sizeof line.employee - 1);
      // Starts between 06:00 and 10:59, shifts of 4 to 10 hours.
      const int start = 360 + static_cast<int>(r % 300);
      const int length = 240 + static_cast<int>((r >> 16) % 361);
      WriteClock(line.start, start);
      WriteClock(line.stop, start + length);
      line.elapsedMs = length * 60000;
      lines.push_back(line);
    }
  }
  return std::span<const TimeLine>(lines.data(), count);
}

std::size_t ProbeCard(std::size_t count) {
  // Rounds up: 45 lines make 3 cards, so card 1 is probed.
  const std::size_t cards = (count + kLinesPerCard - 1) / kLinesPerCard;
  return cards / 2;
}

std::int64_t ElapsedMsOfCard(std::span<const TimeLine> lines, std::size_t card) {
  const std::string_view id = EmployeeOfCard(card);
  std::int64_t sum = 0;
  for (const TimeLine& line : lines) {
    // Exact, case-sensitive match, unlike EmployeesOf.
    if (line.Employee() == id) sum += line.elapsedMs;
  }
  return sum;
}

std::int64_t ElapsedMsOfAll(std::span<const TimeLine> lines) {
  std::int64_t sum = 0;
  for (const TimeLine& line : lines) sum += line.elapsedMs;
  return sum;
}

std::size_t EmployeesOf(std::span<const TimeLine> lines) {
  std::set<std::string> ids;
  for (const TimeLine& line : lines) {
    std::string id(line.Employee());
    // Upper-casing makes IDs differing only in case count once.
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ids.insert(std::move(id));
  }
  return ids.size();
}

}  // namespace horvane::bench
