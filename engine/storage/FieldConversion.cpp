// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/FieldConversion.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/base/Bytes.h"
#include "engine/storage/FieldValue.h"

namespace horvane::engine {
namespace {

// Booleans count as whole numbers because they are stored as a 16-bit 0 or 1, so they convert to
// and from the integer types; WriteWhole accepts only 0 and 1 for them.
bool IsWholeType(std::uint8_t type) {
  return type == etSmallInt || type == etInteger || type == etWord || type == etLongWord ||
         type == etLargeInt || type == etBoolean;
}

bool IsRealType(std::uint8_t type) {
  return type == etFloat || type == etBcd || type == etExtended;
}

// Widens any whole type to int64 without loss; unsigned word, longword and boolean are read
// unsigned. The default branch serves etLargeInt, since the only caller first checks IsWholeType.
std::int64_t ReadWhole(std::uint8_t type, const std::uint8_t* value) {
  switch (type) {
    case etSmallInt:
      return LoadI16(value);
    case etInteger:
      return LoadI32(value);
    case etWord:
    case etBoolean:
      return LoadU16(value);
    case etLongWord:
      return LoadU32(value);
    default:
      return LoadI64(value);
  }
}

// Gives nullopt for a BCD value whose digit count, places or nibbles BcdToDouble rejects; extended
// values are narrowed to double.
std::optional<double> ReadReal(std::uint8_t type, const std::uint8_t* value) {
  switch (type) {
    case etFloat:
      return LoadDouble(value);
    case etExtended:
      return ExtendedToDouble(value);
    case etBcd: {
      double result = 0;
      if (!BcdToDouble(value, result)) return std::nullopt;
      return result;
    }
    default:
      return std::nullopt;
  }
}

// Each range is checked before the narrowing cast, so a cast never wraps: 70000 into etSmallInt,
// -1 into etWord and 2 into etBoolean all answer false and leave `out` as it was. etLargeInt takes
// any int64.
bool WriteWhole(std::uint8_t type, std::int64_t number, std::uint8_t* out) {
  auto inRange = [number](std::int64_t low, std::int64_t high) {
    return number >= low && number <= high;
  };
  switch (type) {
    case etSmallInt:
      if (!inRange(INT16_MIN, INT16_MAX)) return false;
      StoreI16(out, static_cast<std::int16_t>(number));
      return true;
    case etInteger:
      if (!inRange(INT32_MIN, INT32_MAX)) return false;
      StoreI32(out, static_cast<std::int32_t>(number));
      return true;
    case etWord:
      if (!inRange(0, UINT16_MAX)) return false;
      StoreU16(out, static_cast<std::uint16_t>(number));
      return true;
    case etBoolean:
      if (!inRange(0, 1)) return false;
      StoreU16(out, static_cast<std::uint16_t>(number));
      return true;
    case etLongWord:
      if (!inRange(0, UINT32_MAX)) return false;
      StoreU32(out, static_cast<std::uint32_t>(number));
      return true;
    case etLargeInt:
      StoreI64(out, number);
      return true;
    default:
      return false;
  }
}

bool WriteReal(const TFieldDefinition& to, double number, std::uint8_t* out) {
  // Non-finite values are refused for every target other than etFloat and etExtended.
  if (!std::isfinite(number)) return to.DataType == etFloat || to.DataType == etExtended;
  switch (to.DataType) {
    case etFloat:
      StoreDouble(out, number);
      return true;
    case etExtended:
      DoubleToExtended(number, out);
      return true;
    case etBcd:
      // The target's Decimals set the places; DoubleToBcd formats the number at that many places
      // before packing it.
      return DoubleToBcd(number, to.Decimals, out);
    default: {
      // Whole-number targets take only whole values that fit.
      if (std::trunc(number) != number || std::fabs(number) >= 9.2e18) return false;
      return WriteWhole(to.DataType, static_cast<std::int64_t>(number), out);
    }
  }
}

}  // namespace

bool ConvertFieldValue(const TFieldDefinition& from, const std::uint8_t* value,
                       const TFieldDefinition& to, std::uint8_t* out) {
  // Zeroing first means every byte past the written value is zero padding; `out` must hold at
  // least 256 bytes.
  std::memset(out, 0, 256);
  const std::uint8_t source = from.DataType;
  const std::uint8_t target = to.DataType;
  // Identical layouts are copied byte for byte; blobs are excluded so they never take this path.
  if (source == target && from.PhysicalSize == to.PhysicalSize && from.Decimals == to.Decimals &&
      source != etBlob) {
    std::memcpy(out, value, from.PhysicalSize);
    return true;
  }
  if (source == etString && target == etString) {
    // The text ends at its first NUL, or fills the whole slot; only that length is checked against
    // the target's declared Size, so "abc" into a Size of 2 fails.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(value, 0, from.PhysicalSize));
    const std::size_t length = end ? static_cast<std::size_t>(end - value) : from.PhysicalSize;
    if (length > to.Size) return false;
    std::memcpy(out, value, length);
    return true;
  }
  if ((source == etBytes || source == etVarBytes) && source == target) {
    // A wider target keeps the source bytes at the front and the zeros from the memset behind
    // them.
    if (to.PhysicalSize < from.PhysicalSize) return false;
    std::memcpy(out, value, from.PhysicalSize);
    return true;
  }
  if (IsWholeType(source)) {
    const std::int64_t number = ReadWhole(source, value);
    if (IsWholeType(target)) return WriteWhole(target, number, out);
    if (IsRealType(target)) {
      const double real = static_cast<double>(number);
      // Only exactly representable numbers carry over.
      if (std::fabs(real) >= 9.2e18 || static_cast<std::int64_t>(real) != number) return false;
      return WriteReal(to, real, out);
    }
    return false;
  }
  if (IsRealType(source)) {
    const std::optional<double> number = ReadReal(source, value);
    if (!number) return false;
    // Reals into whole targets go through WriteReal's default branch, which demands a whole value
    // in range.
    if (IsRealType(target) || IsWholeType(target)) return WriteReal(to, *number, out);
    return false;
  }
  if (source == etDate && target == etTimeStamp) {
    // A date's int32 day number times kMsPerDay gives a timestamp at midnight, the same layout
    // TextToFieldValue builds for etTimeStamp.
    StoreDouble(out, static_cast<double>(LoadI32(value)) * kMsPerDay);
    return true;
  }
  // Every other pair of types, blobs included, does not convert.
  return false;
}

}  // namespace horvane::engine
