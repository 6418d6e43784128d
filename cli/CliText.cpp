// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/CliText.h"

#include "time/DurationFormat.h"
#include "time/TimeOfDayMs.h"

namespace horvane::cli {

// Counts every byte that is not a UTF-8 continuation byte. "Zoë" is 4 bytes but 3 characters, so a
// width of 5 adds 2 blanks. Wider text is never cut.
std::string PaddedColumn(const std::string& text, std::size_t width) {
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return text + std::string(width > characters ? width - characters : 0, ' ');
}

std::string DurationText(std::int64_t ms, const TCurrentSettings& settings) {
  // The milliseconds become a fraction of a day, so 43,200,000 gives 0.5.
  return FormatDuration(static_cast<double>(ms) / kMillisecondsPerDay, !settings.ResultUnits);
}

}  // namespace horvane::cli
