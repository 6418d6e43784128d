// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/FieldValue.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "engine/base/Bytes.h"
#include "engine/public/Collation.h"

namespace horvane::engine {
namespace {

// The engine's day number of 1970-01-01: DayNumberOf adds it to the days it counts from that date,
// and DateOfDayNumber subtracts it.
constexpr std::int32_t kDayNumberOf19700101 = 719163;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

template <typename T>
bool ParseInteger(std::string_view text, T& out) {
  // std::from_chars takes no leading '+', so one is stripped here; "+-5" and "++5" still fail.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Partial parses and out-of-range values both answer false: "70000" fails for int16, and "-1"
  // fails for an unsigned type.
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // std::from_chars accepts "inf" and "nan"; the isfinite test refuses them.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Parses exactly `digits`-limited unsigned numbers separated as the forms
// demand; answers false on anything else.
bool ParseNumberPart(std::string_view& s, int maxDigits, int& out) {
  // Reads at most maxDigits digits, so "12345" read with 4 leaves "5" for the next Expect to trip
  // on; `out` is written even when no digit is found.
  int n = 0;
  int count = 0;
  while (!s.empty() && s.front() >= '0' && s.front() <= '9' && count < maxDigits) {
    n = n * 10 + (s.front() - '0');
    s.remove_prefix(1);
    ++count;
  }
  out = n;
  return count > 0;
}

bool Expect(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

// YYYY-MM-DD or MM/DD/YYYY at the front of s.
bool ParseDate(std::string_view& s, std::int32_t& dayNumber) {
  // Each form is tried on a copy, and `s` advances only on success. Once the ISO numbers parse, an
  // impossible date such as 2023-02-30 fails outright without trying the other form. "12/31/1999"
  // fails ISO at the '/' and then reads as month 12, day 31, year 1999.
  int a = 0, b = 0, c = 0;
  std::string_view t = s;
  if (ParseNumberPart(t, 4, a) && Expect(t, '-') && ParseNumberPart(t, 2, b) && Expect(t, '-') &&
      ParseNumberPart(t, 2, c)) {
    if (!IsValidDate(a, b, c)) return false;
    dayNumber = DayNumberOf(a, b, c);
    s = t;
    return true;
  }
  t = s;
  if (ParseNumberPart(t, 2, a) && Expect(t, '/') && ParseNumberPart(t, 2, b) && Expect(t, '/') &&
      ParseNumberPart(t, 4, c)) {
    if (!IsValidDate(c, a, b)) return false;
    dayNumber = DayNumberOf(c, a, b);
    s = t;
    return true;
  }
  return false;
}

// HH:MM[:SS[.fff]] at the front of s.
bool ParseTime(std::string_view& s, std::int32_t& ms) {
  int h = 0, m = 0, sec = 0, frac = 0;
  std::string_view t = s;
  if (!ParseNumberPart(t, 2, h) || !Expect(t, ':') || !ParseNumberPart(t, 2, m)) return false;
  if (Expect(t, ':')) {
    if (!ParseNumberPart(t, 2, sec)) return false;
    if (Expect(t, '.')) {
      const std::size_t before = t.size();
      if (!ParseNumberPart(t, 3, frac)) return false;
      // The fraction is scaled to milliseconds by its digit count: ".5" reads as 5 with one digit
      // and is multiplied twice, giving 500.
      for (std::size_t digits = before - t.size(); digits < 3; ++digits) frac *= 10;
    }
  }
  if (h > 23 || m > 59 || sec > 59) return false;
  // "12:30" gives (12·60+30)·60·1000 = 45,000,000 ms; seconds and fraction default to zero.
  ms = ((h * 60 + m) * 60 + sec) * 1000 + frac;
  s = t;
  return true;
}

std::int32_t FloorDiv(std::int64_t a, std::int64_t b, std::int64_t& remainder) {
  // C++ division truncates toward zero; the correction floors instead, keeping the remainder in
  // [0, b) for b > 0. With a = -1, q becomes -1 and r becomes b - 1, so one millisecond before a
  // day boundary falls on the previous day.
  std::int64_t q = a / b;
  std::int64_t r = a % b;
  if (r < 0) {
    r += b;
    --q;
  }
  remainder = r;
  return static_cast<std::int32_t>(q);
}

std::int64_t RoundedMs(double value) {
  // Rounding to the nearest millisecond first keeps 0.9999999999 of a day from being cut to the
  // previous millisecond.
  const double ms = std::round(value * kMsPerDay);
  // Day numbers are int32; keep the product where that still holds.
  constexpr double kLimit = 9.0e16;
  // The clamp also keeps the int64 cast defined for huge inputs.
  return static_cast<std::int64_t>(std::clamp(ms, -kLimit, kLimit));
}

}  // namespace

// ---------------------------------------------------------------------------
// Calendar

bool IsValidDate(int year, int month, int day) {
  // Gregorian leap rule: 2000 is a leap year, 1900 is not, so 1900-02-29 is refused.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + ((month == 2 && leap) ? 1 : 0);
}

std::int32_t DayNumberOf(int year, int month, int day) {
  // Days from 1970-01-01 by the civil-calendar algorithm, then shifted.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned mp = static_cast<unsigned>(month > 2 ? month - 3 : month + 9);
  const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return static_cast<std::int32_t>(days + kDayNumberOf19700101);
}

void DateOfDayNumber(std::int32_t dayNumber, int& year, int& month, int& day) {
  // The inverse of DayNumberOf: shift back to the March-based count, split it into 400-year eras,
  // then recover year, day of year and month. mp 10 and 11 are January and February, so they take
  // year + 1.
  const std::int64_t z = static_cast<std::int64_t>(dayNumber) - kDayNumberOf19700101 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

std::int32_t DateTimeToDayNumber(double value) {
  std::int64_t rest = 0;
  // `value` counts fractional days from the kDayNumberOf18991230 day; floor division sends -0.25
  // to the day before that one, with three quarters of kMsPerDay left as its time.
  return FloorDiv(RoundedMs(value), kMsPerDay, rest) + kDayNumberOf18991230;
}

std::int32_t DateTimeToTimeMs(double value) {
  std::int64_t rest = 0;
  FloorDiv(RoundedMs(value), kMsPerDay, rest);
  // The remainder from the same floor division, so it always lies in [0, kMsPerDay).
  return static_cast<std::int32_t>(rest);
}

double DateTimeToTimeStamp(double value) {
  // Timestamps count milliseconds from day number zero, matching TextToFieldValue's day·kMsPerDay
  // + ms; TimeStampToDateTime undoes this without rounding.
  return static_cast<double>(RoundedMs(value)) +
         static_cast<double>(kDayNumberOf18991230) * kMsPerDay;
}

double TimeStampToDateTime(double timeStamp) {
  return (timeStamp - static_cast<double>(kDayNumberOf18991230) * kMsPerDay) / kMsPerDay;
}

void CurrentClock(std::int32_t& dayNumber, std::int32_t& timeMs) {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  const time_t seconds = static_cast<time_t>(ms.count() / 1000);
  struct tm local {};
  // Local time, not UTC. tm_sec is capped at 59 so a leap second still yields a time ParseTime's
  // ranges accept; the milliseconds come from the system clock.
  localtime_r(&seconds, &local);
  dayNumber = DayNumberOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  timeMs = ((local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 1000 +
           static_cast<std::int32_t>(ms.count() % 1000);
}

// ---------------------------------------------------------------------------
// Packed decimal

bool TextToBcd(std::string_view text, std::uint8_t* bcd) {
  // Layout: byte 0 is the digit count, byte 1 the places with 0x80 as the sign, then digits two
  // per byte, high nibble first. "-012.50" keeps "1250" with 2 places and stores 4, 0x82, 0x12,
  // 0x50.
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::string digits;
  int places = 0;
  bool seenPoint = false;
  for (char c : text) {
    if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else if (c >= '0' && c <= '9') {
      digits += c;
      if (seenPoint) ++places;
    } else {
      return false;
    }
  }
  if (digits.empty()) return false;
  // Leading zeros of the integer part carry nothing.
  std::size_t lead = 0;
  // At least one integer digit is kept, so "0.5" stays "05"; with no integer digits, as in ".5",
  // nothing is stripped.
  while (lead + 1 < digits.size() - static_cast<std::size_t>(places) && digits[lead] == '0') {
    ++lead;
  }
  digits.erase(0, lead);
  // Places must fit the six low bits of byte 1, hence at most 63.
  if (digits.size() > 64 || places > 63) return false;
  std::memset(bcd, 0, kBcdSize);
  bcd[0] = static_cast<std::uint8_t>(digits.size());
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  // An all-zero value never gets the sign bit, so "-0" and "0" are stored alike.
  bcd[1] = static_cast<std::uint8_t>(places | ((negative && !zero) ? 0x80 : 0));
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const auto nibble = static_cast<std::uint8_t>(digits[i] - '0');
    bcd[2 + i / 2] |= (i % 2 == 0) ? static_cast<std::uint8_t>(nibble << 4) : nibble;
  }
  return true;
}

bool BcdToDouble(const std::uint8_t* bcd, double& value) {
  const int precision = bcd[0];
  const int places = bcd[1] & 0x3F;
  // Digits accumulate in a double, so values with more significant digits than a double holds come
  // back rounded; the bytes above give -12.5.
  if (precision > 64 || places > precision) return false;
  double v = 0;
  for (int i = 0; i < precision; ++i) {
    const std::uint8_t byte = bcd[2 + i / 2];
    const int nibble = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
    if (nibble > 9) return false;
    v = v * 10 + nibble;
  }
  v /= std::pow(10.0, places);
  value = (bcd[1] & 0x80) != 0 ? -v : v;
  return true;
}

bool DoubleToBcd(double value, int places, std::uint8_t* bcd) {
  if (!std::isfinite(value) || places < 0 || places > 63) return false;
  char text[512];
  // printf rounds to `places` decimals; very large values produce more than 64 digits and
  // TextToBcd refuses them.
  const int n = std::snprintf(text, sizeof text, "%.*f", places, value);
  if (n <= 0 || n >= static_cast<int>(sizeof text)) return false;
  return TextToBcd(std::string_view(text, static_cast<std::size_t>(n)), bcd);
}

// ---------------------------------------------------------------------------
// Extended float

void DoubleToExtended(double value, std::uint8_t* out) {
  // Builds the 10-byte extended form: a 64-bit mantissa with an explicit integer bit, then sign
  // and a 15-bit exponent biased by 16383 instead of 1023. 1.0 becomes mantissa 1<<63 and exponent
  // 16383.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  std::uint64_t mantissa = 0;
  int extendedExponent = 0;
  // Zero keeps its sign bit, so -0.0 stores with 0x8000.
  if (exponent == 0 && fraction == 0) {
    mantissa = 0;
    extendedExponent = 0;
  } else if (exponent == 0x7FF) {
    // Infinity and NaN get the all-ones exponent with the integer bit set; infinity's fraction
    // stays zero.
    mantissa = (std::uint64_t{1} << 63) | (fraction << 11);
    extendedExponent = 0x7FFF;
  } else {
    if (exponent == 0) {  // subnormal double: normalise
      // The fraction is shifted until bit 52 is set, and the exponent drops once per shift; that
      // bit is then cleared because the next step adds it back as the integer bit. A fraction of 1
      // takes 52 shifts, leaving exponent −51.
      exponent = 1;
      while ((fraction & (std::uint64_t{1} << 52)) == 0) {
        fraction <<= 1;
        --exponent;
      }
      fraction &= (std::uint64_t{1} << 52) - 1;
    }
    mantissa = (std::uint64_t{1} << 63) | (fraction << 11);
    extendedExponent = exponent - 1023 + 16383;
  }
  StoreU64(out, mantissa);
  StoreU16(out + 8, static_cast<std::uint16_t>(extendedExponent | (negative ? 0x8000 : 0)));
}

double ExtendedToDouble(const std::uint8_t* in) {
  const std::uint64_t mantissa = LoadU64(in);
  const std::uint16_t top = LoadU16(in + 8);
  const bool negative = (top & 0x8000) != 0;
  const int exponent = top & 0x7FFF;
  double v = 0;
  if (exponent == 0x7FFF) {
    // Only a bare integer bit means infinity; any other fraction bits mean NaN.
    v = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::quiet_NaN();
  } else if (mantissa != 0) {
    // The value is mantissa × 2^(exponent − 16383 − 63); ldexp gives zero or infinity where a
    // double cannot reach.
    v = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  }
  return negative ? -v : v;
}

// ---------------------------------------------------------------------------
// Text forms

bool TextToFieldValue(const TFieldDefinition& definition, std::string_view text,
                      std::uint8_t* value) {
  // `value` must hold PhysicalSize bytes; zeroing first leaves unused bytes as padding. Strings
  // and bytes copy `text` as given, while every other type parses the trimmed text.
  std::memset(value, 0, definition.PhysicalSize);
  const std::string_view trimmed = Trim(text);
  switch (definition.DataType) {
    case etString: {
      const std::size_t n = std::min<std::size_t>(text.size(), definition.Size);
      std::memcpy(value, text.data(), n);
      return true;
    }
    case etBytes:
    case etVarBytes: {
      const std::size_t n = std::min<std::size_t>(text.size(), definition.PhysicalSize);
      std::memcpy(value, text.data(), n);
      return true;
    }
    case etBoolean: {
      static constexpr std::string_view kTrue[] = {"TRUE", "T", "YES", "1"};
      static constexpr std::string_view kFalse[] = {"FALSE", "F", "NO", "0"};
      for (auto word : kTrue) {
        // The words match ignoring case, so "yes", "T" and "1" all store 1.
        if (SameNameIgnoringCase(trimmed, word)) return StoreU16(value, 1), true;
      }
      for (auto word : kFalse) {
        if (SameNameIgnoringCase(trimmed, word)) return StoreU16(value, 0), true;
      }
      return false;
    }
    case etSmallInt: {
      std::int16_t v = 0;
      if (!ParseInteger(trimmed, v)) return false;
      StoreI16(value, v);
      return true;
    }
    case etInteger: {
      std::int32_t v = 0;
      if (!ParseInteger(trimmed, v)) return false;
      StoreI32(value, v);
      return true;
    }
    case etWord: {
      std::uint16_t v = 0;
      if (!ParseInteger(trimmed, v)) return false;
      StoreU16(value, v);
      return true;
    }
    case etLongWord: {
      std::uint32_t v = 0;
      if (!ParseInteger(trimmed, v)) return false;
      StoreU32(value, v);
      return true;
    }
    case etLargeInt: {
      std::int64_t v = 0;
      if (!ParseInteger(trimmed, v)) return false;
      StoreI64(value, v);
      return true;
    }
    case etFloat: {
      double v = 0;
      if (!ParseDouble(trimmed, v)) return false;
      StoreDouble(value, v);
      return true;
    }
    case etExtended: {
      double v = 0;
      if (!ParseDouble(trimmed, v)) return false;
      DoubleToExtended(v, value);
      return true;
    }
    case etBcd:
      return TextToBcd(trimmed, value);
    case etDate: {
      std::int32_t day = 0;
      if (SameNameIgnoringCase(trimmed, "CURRENT_DATE")) {
        std::int32_t ms = 0;
        CurrentClock(day, ms);
      } else {
        std::string_view s = trimmed;
        if (!ParseDate(s, day) || !s.empty()) return false;
      }
      // A date is stored as its int32 day number, a time as int32 milliseconds since midnight.
      StoreI32(value, day);
      return true;
    }
    case etTime: {
      std::int32_t ms = 0;
      if (SameNameIgnoringCase(trimmed, "CURRENT_TIME")) {
        std::int32_t day = 0;
        CurrentClock(day, ms);
      } else {
        std::string_view s = trimmed;
        if (!ParseTime(s, ms) || !s.empty()) return false;
      }
      StoreI32(value, ms);
      return true;
    }
    case etTimeStamp: {
      std::int32_t day = 0;
      std::int32_t ms = 0;
      if (SameNameIgnoringCase(trimmed, "CURRENT_TIMESTAMP")) {
        CurrentClock(day, ms);
      } else if (SameNameIgnoringCase(trimmed, "CURRENT_DATE")) {
        CurrentClock(day, ms);
        ms = 0;
      } else if (SameNameIgnoringCase(trimmed, "CURRENT_TIME")) {
        // A time alone stands on the dataset's day zero.
        CurrentClock(day, ms);
        day = kDayNumberOf18991230;
      } else {
        std::string_view s = trimmed;
        if (!ParseDate(s, day)) return false;
        if (!s.empty()) {
          // A date alone means midnight; otherwise at least one space must separate it from a
          // time, and further spaces are skipped.
          if (!Expect(s, ' ')) return false;
          while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
          if (!ParseTime(s, ms) || !s.empty()) return false;
        }
      }
      StoreDouble(value, static_cast<double>(day) * kMsPerDay + ms);
      return true;
    }
    default:
      return false;
  }
}

namespace {
template <typename T>
int Order(T a, T b) {
  // Answers -1, 0 or 1; a NaN on either side makes both tests false and counts as equal.
  return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

int CompareFieldValues(const TFieldDefinition& definition, const std::uint8_t* a,
                       const std::uint8_t* b) {
  switch (definition.DataType) {
    case etString: {
      // Bytes compare unsigned and the comparison stops at a NUL the two share, so bytes past a
      // string's end never matter; the order is by byte value and is case-sensitive.
      for (int i = 0; i < definition.PhysicalSize; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0) return 0;
      }
      return 0;
    }
    case etBytes:
    case etVarBytes: {
      // Bytes and varbytes compare every byte of the slot, padding included.
      const int c = std::memcmp(a, b, definition.PhysicalSize);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case etBoolean:
    case etWord:
      return Order(LoadU16(a), LoadU16(b));
    case etSmallInt:
      return Order(LoadI16(a), LoadI16(b));
    case etInteger:
    case etDate:
    case etTime:
      return Order(LoadI32(a), LoadI32(b));
    case etLongWord:
      return Order(LoadU32(a), LoadU32(b));
    case etLargeInt:
      return Order(LoadI64(a), LoadI64(b));
    case etFloat:
    case etTimeStamp:
      return Order(LoadDouble(a), LoadDouble(b));
    case etExtended:
      return Order(ExtendedToDouble(a), ExtendedToDouble(b));
    case etBcd: {
      double x = 0, y = 0;
      // A BCD value BcdToDouble rejects compares equal to anything.
      if (!BcdToDouble(a, x) || !BcdToDouble(b, y)) return 0;
      return Order(x, y);
    }
    default:
      return 0;
  }
}

}  // namespace horvane::engine
