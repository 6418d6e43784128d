// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Value conversions for record fields: calendar day numbers and clock
// times, the 34-byte packed decimal and 10-byte extended float layouts, and
// the text forms in which a field definition's default, minimum and
// maximum values are written.
//
// Text forms, by engine type (surrounding blanks ignored):
//   string, bytes, varbytes  the text itself, cut to the declared size
//   boolean                  TRUE / FALSE / T / F / YES / NO / 1 / 0 (any case)
//   smallint .. largeint     decimal integer within the type's range
//   float, bcd, extended     decimal number ("-12.5", "1e3")
//   date                     YYYY-MM-DD or MM/DD/YYYY, or CURRENT_DATE
//   time                     HH:MM[:SS[.fff]] (24-hour), or CURRENT_TIME
//   timestamp                a date, optionally a blank and a time; or
//                            CURRENT_TIMESTAMP, CURRENT_DATE, CURRENT_TIME
// Blob and storage-less types have no text form.
//
// Packed decimal layout (34 bytes): byte 0 precision (number of digits,
// 1..64), byte 1 sign in bit 7 and the number of decimal places in bits
// 0..5, then 32 bytes of decimal digits, two per byte, high nibble first,
// most significant digit first.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/storage/FieldDefinition.h"

namespace horvane::engine {

// Proleptic Gregorian calendar; 0001-01-01 is day 1. No range check beyond
// the arithmetic: callers validate month and day first (IsValidDate).
std::int32_t DayNumberOf(int year, int month, int day);
void DateOfDayNumber(std::int32_t dayNumber, int& year, int& month, int& day);
bool IsValidDate(int year, int month, int day);

// A dataset day fraction (days since 1899-12-30, time as the fraction) as
// the record stores it: ms = value * 86,400,000 rounded; day number =
// ms div 86,400,000 + 693594; time = ms mod 86,400,000 (floor division, so
// a negative value keeps its time of day positive).
std::int32_t DateTimeToDayNumber(double value);
std::int32_t DateTimeToTimeMs(double value);
double DateTimeToTimeStamp(double value);
double TimeStampToDateTime(double timeStamp);

// The local clock now, as day number, ms since midnight, and timestamp.
void CurrentClock(std::int32_t& dayNumber, std::int32_t& timeMs);

// 34-byte packed decimal.
inline constexpr int kBcdSize = 34;
bool TextToBcd(std::string_view text, std::uint8_t* bcd);
// False for a layout that holds no valid number (precision or places out
// of range, a nibble above 9).
bool BcdToDouble(const std::uint8_t* bcd, double& value);
bool DoubleToBcd(double value, int places, std::uint8_t* bcd);

// 10-byte extended float (64-bit mantissa with explicit integer bit,
// 15-bit exponent, sign).
inline constexpr int kExtendedSize = 10;
void DoubleToExtended(double value, std::uint8_t* out);
double ExtendedToDouble(const std::uint8_t* in);

// Converts a default, minimum or maximum text to the field's value bytes
// (PhysicalSize bytes at `value`, zero-filled first). CURRENT_* words take
// the local clock. False when the text is not valid for the type.
bool TextToFieldValue(const TFieldDefinition& definition, std::string_view text,
                      std::uint8_t* value);

// Orders two value byte images of the same field: negative, 0, positive.
// Numbers compare by value; strings, bytes and varbytes as unsigned bytes.
// Types without an order (blobs, storage-less types) compare equal.
int CompareFieldValues(const TFieldDefinition& definition, const std::uint8_t* a,
                       const std::uint8_t* b);

}  // namespace horvane::engine
