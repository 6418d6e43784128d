// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The work the crash driver keys in, known to the test that checks what the
// driver left behind.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace horvane::testing::crash {

inline constexpr const char* kEmployees[] = {"ANN", "BOB"};
inline constexpr std::chrono::year_month_day kPayDate{std::chrono::year{2026},
                                                      std::chrono::February, std::chrono::day{27}};
inline constexpr const char* kDocumentPath = "/srv/pay/week 9.hvn";
inline constexpr const char* kSettingsLine = "Rounding=0";

// Line i: 06:00 to 06:00 plus 1 + i % 600 minutes, for kEmployees[i % 2].
inline std::string StopText(int i) {
  const int minutes = 1 + i % 600;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", 6 + minutes / 60, minutes % 60);
  return text;
}

inline std::int64_t TotalMs(int lines) {
  std::int64_t total = 0;
  for (int i = 0; i < lines; ++i) total += (1 + i % 600) * std::int64_t{60000};
  return total;
}

}  // namespace horvane::testing::crash
