// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/filter/FilterValue.h"

#include <cctype>

#include "engine/base/Bytes.h"
#include "engine/public/Collation.h"
#include "engine/storage/FieldValue.h"

namespace horvane::engine {

namespace {

// Reads exactly `count` digits at `pos`.
bool ReadDigits(const std::string& text, std::size_t& pos, std::size_t count, int& value) {
  // Needs exactly `count` digits; on failure `pos` is left unchanged but `value` may hold a
  // partial number, so callers read it only after a true result.
  if (pos + count > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[pos + i]);
    if (!std::isdigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return true;
}

// Consumes the character only when it matches, which lets callers probe for optional separators.
bool ReadChar(const std::string& text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// Widths are fixed, so a one-digit month or day fails; IsValidDate rejects days that do not exist
// before DayNumberOf is asked for them.
bool ReadDatePart(const std::string& text, std::size_t& pos, std::int32_t& dayNumber) {
  int year = 0, month = 0, day = 0;
  if (!ReadDigits(text, pos, 4, year) || !ReadChar(text, pos, '-') ||
      !ReadDigits(text, pos, 2, month) || !ReadChar(text, pos, '-') ||
      !ReadDigits(text, pos, 2, day)) {
    return false;
  }
  if (!IsValidDate(year, month, day)) return false;
  dayNumber = DayNumberOf(year, month, day);
  return true;
}

// Hours and minutes are required; seconds are optional and a fraction may follow only the seconds,
// with exactly three digits. "01:02:03.004" gives ((1*60+2)*60+3)*1000+4 = 3723004.
bool ReadTimePart(const std::string& text, std::size_t& pos, std::int32_t& milliseconds) {
  int hours = 0, minutes = 0, seconds = 0, fraction = 0;
  if (!ReadDigits(text, pos, 2, hours) || !ReadChar(text, pos, ':') ||
      !ReadDigits(text, pos, 2, minutes)) {
    return false;
  }
  if (ReadChar(text, pos, ':')) {
    if (!ReadDigits(text, pos, 2, seconds)) return false;
    if (ReadChar(text, pos, '.') && !ReadDigits(text, pos, 3, fraction)) return false;
  }
  // Ranges are checked after reading, so "24:00" and "12:60" are rejected; a missing fraction
  // leaves 0.
  if (hours > 23 || minutes > 59 || seconds > 59) return false;
  milliseconds = ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
  return true;
}

}  // namespace

const std::array<std::uint8_t, 256>& UpperCaseTable() {
  // Built once on the first call as a function-local static.
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = UpperChar1252(static_cast<std::uint8_t>(c));
    return t;
  }();
  return table;
}

// Each capital that has a small letter maps back to it.
const std::array<std::uint8_t, 256>& LowerCaseTable() {
  // Starts as the identity, then each byte whose capital differs maps that capital back to it;
  // when two bytes share a capital, the later byte wins, and bytes that are no byte's capital map
  // to themselves.
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<std::uint8_t>(c);
    for (int c = 0; c < 256; ++c) {
      const std::uint8_t upper = UpperChar1252(static_cast<std::uint8_t>(c));
      if (upper != c) t[upper] = static_cast<std::uint8_t>(c);
    }
    return t;
  }();
  return table;
}

// All numeric types share one category so any two of them can be compared; types not listed fall
// into Other.
TValueCategory CategoryOf(std::uint8_t dataType) {
  switch (dataType) {
    case etNone:
      return TValueCategory::Null;
    case etString:
      return TValueCategory::String;
    case etSmallInt:
    case etInteger:
    case etFloat:
    case etBcd:
    case etExtended:
    case etWord:
    case etLongWord:
    case etLargeInt:
      return TValueCategory::Number;
    case etDate:
      return TValueCategory::Date;
    case etTime:
      return TValueCategory::Time;
    case etTimeStamp:
      return TValueCategory::TimeStamp;
    case etBoolean:
      return TValueCategory::Boolean;
    default:
      return TValueCategory::Other;
  }
}

// etFloat, etBcd and etExtended are not listed and so are held as double.
bool IsIntegralType(std::uint8_t dataType) {
  return dataType == etSmallInt || dataType == etInteger || dataType == etWord ||
         dataType == etLongWord || dataType == etLargeInt;
}

// Booleans use two bytes holding 0 or 1; each setter replaces the whole byte content and clears
// IsNull.
void SetConstBoolean(TExpToken& node, bool value) {
  node.Value.assign(2, 0);
  StoreU16(node.Value.data(), value ? 1 : 0);
  node.IsNull = false;
}

// Four bytes, the 32-bit integer encoding.
void SetConstInteger(TExpToken& node, std::int32_t value) {
  node.Value.assign(4, 0);
  StoreI32(node.Value.data(), value);
  node.IsNull = false;
}

// Eight bytes, for etLargeInt values.
void SetConstLargeInt(TExpToken& node, std::int64_t value) {
  node.Value.assign(8, 0);
  StoreI64(node.Value.data(), value);
  node.IsNull = false;
}

// Eight bytes of double.
void SetConstFloat(TExpToken& node, double value) {
  node.Value.assign(8, 0);
  StoreDouble(node.Value.data(), value);
  node.IsNull = false;
}

bool ParseAnsiDate(const std::string& text, std::int32_t& dayNumber) {
  std::size_t pos = 0;
  // Requiring `pos` at the end rejects any trailing text, including a time part.
  return ReadDatePart(text, pos, dayNumber) && pos == text.size();
}

bool ParseAnsiTime(const std::string& text, std::int32_t& milliseconds) {
  std::size_t pos = 0;
  return ReadTimePart(text, pos, milliseconds) && pos == text.size();
}

// A date alone means midnight; anything after it must be exactly one space and a full time that
// ends the text. Day d with time 3723004 gives d * 86400000 + 3723004, held as double because the
// product exceeds 32 bits.
bool ParseAnsiTimeStamp(const std::string& text, double& milliseconds) {
  std::size_t pos = 0;
  std::int32_t day = 0, time = 0;
  if (!ReadDatePart(text, pos, day)) return false;
  if (pos < text.size()) {
    if (!ReadChar(text, pos, ' ') || !ReadTimePart(text, pos, time) || pos != text.size()) {
      return false;
    }
  }
  milliseconds = static_cast<double>(day) * kMillisecondsPerDay + time;
  return true;
}

}  // namespace horvane::engine
