// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Values of filter expressions: the constants of the expression tree in the
// record encoding of their type, the ANSI date and time forms that string
// constants compared with date and time fields are read in, and the clock
// behind CURRENT_DATE, CURRENT_TIME and CURRENT_TIMESTAMP.
//
// Day numbers count 0001-01-01 as day 1 (the engine's date encoding);
// times are milliseconds since midnight; timestamps are day number times
// 86,400,000 plus the milliseconds.

#include <array>
#include <cstdint>
#include <string>

#include "engine/filter/ExpToken.h"
#include "engine/public/FieldTypes.h"

namespace horvane::engine {

inline constexpr double kMillisecondsPerDay = 86400000.0;

// Value categories: which values can meet in a comparison.
enum class TValueCategory : std::uint8_t {
  Null,  // the untyped NULL constant
  String,
  Number,
  Date,
  Time,
  TimeStamp,
  Boolean,
  Other  // blobs, bytes and types a filter cannot compare
};

TValueCategory CategoryOf(std::uint8_t dataType);
// Integral numbers are held as int64; etFloat as double.
bool IsIntegralType(std::uint8_t dataType);

// Byte mappings for case folding (the fixed Windows-1252 mapping of
// language ID 0) and its inverse for LOWER.
const std::array<std::uint8_t, 256>& UpperCaseTable();
const std::array<std::uint8_t, 256>& LowerCaseTable();

// Constants in the record encoding of their type.
void SetConstBoolean(TExpToken& node, bool value);
void SetConstInteger(TExpToken& node, std::int32_t value);
void SetConstLargeInt(TExpToken& node, std::int64_t value);
void SetConstFloat(TExpToken& node, double value);

// "yyyy-mm-dd", "hh:mm[:ss[.fff]]" and "yyyy-mm-dd[ hh:mm[:ss[.fff]]]";
// false for anything else, including dates that do not exist.
bool ParseAnsiDate(const std::string& text, std::int32_t& dayNumber);
bool ParseAnsiTime(const std::string& text, std::int32_t& milliseconds);
bool ParseAnsiTimeStamp(const std::string& text, double& milliseconds);

}  // namespace horvane::engine
