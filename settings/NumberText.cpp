// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/NumberText.h"

#include <cstdint>
#include <limits>

namespace horvane {

// One optional sign is allowed, and no blanks; an empty text or a sign alone gives nothing.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate the magnitude one past INT32_MAX so that INT32_MIN fits.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    // Stopping as soon as the limit is passed keeps magnitude within int64 however long the text
    // is.
    if (magnitude > kLimit) return std::nullopt;
  }
  // "2147483648" is refused, while "-2147483648" gives INT32_MIN.
  if (!negative && magnitude == kLimit) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// Hex takes only a "0x" or "0X" prefix and no sign ("-0x1" goes to the decimal path and fails); up
// to eight hex digits are read as 32 bits, so "0xFFFFFFFF" gives -1.
std::optional<std::int32_t> ParseIniInt32(std::string_view text) {
  if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
    return ParseDecimalInt32(text);
  text.remove_prefix(2);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
    // Checked after each digit, so leading zeros such as "0x000000001" still pass while any value
    // above 32 bits is refused.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace horvane
