// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecoveryFixture.h"

#include "data/CardEntry.h"

namespace horvane::testing {

void TRecoveryFixture::SetUp() {
  TDataFixture::SetUp();
  // Runs the data fixture's SetUp first; the recovery folder lies at state/Horvane under root_.
  folder_ = root_ / "state" / "Horvane";
}

void TRecoveryFixture::PostLines(int count) {
  TimeSettings clock24;
  clock24.Clock24 = true;
  for (int i = 0; i < count; ++i) {
    // minutes runs from 1 to 600 and repeats after 600 lines: i = 0 gives 06:00 to 06:01, and i =
    // 599 gives 06:00 to 16:00.
    const int minutes = 1 + i % 600;
    char start[8];
    char stop[8];
    // Eight bytes hold "HH:MM" and its terminator, since the hour never passes 16.
    std::snprintf(start, sizeof start, "%02d:%02d", 6, 0);
    std::snprintf(stop, sizeof stop, "%02d:%02d", 6 + minutes / 60, minutes % 60);
    PostTimeLine(dm_, state_, start, stop, clock24, false);
  }
}

void TRecoveryFixture::FillSmallParts() {
  state_.AddEmployee("ANN");
  state_.AddEmployee("BOB");
  state_.PayDate = std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::March,
                                               std::chrono::day{14}};
  WriteBytes(settingsFile_, "[Settings]\r\nRounding=0\r\n");
}

}  // namespace horvane::testing
