// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/KeyEncoding.h"

#include <bit>

#include "engine/base/Bytes.h"

namespace horvane::engine {

void FlipIntegerBits(std::int32_t value, std::uint8_t* out) {
  // Inverting the sign bit makes unsigned big-endian bytes sort in signed order: -1 becomes 7F FF
  // FF FF and 0 becomes 80 00 00 00.
  StoreBigU32(out, static_cast<std::uint32_t>(value) ^ 0x80000000u);
}

void FlipSmallIntBits(std::int16_t value, std::uint8_t* out) {
  // The outer cast brings the XOR result, widened to int by promotion, back to 16 bits.
  StoreBigU16(out, static_cast<std::uint16_t>(static_cast<std::uint16_t>(value) ^ 0x8000u));
}

void FlipWordBits(std::uint16_t value, std::uint8_t* out) {
  StoreBigU16(out, value);
}

void FlipFloatBits(double value, std::uint8_t* out) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // `value >= 0` is also true for -0.0, whose sign bit the OR absorbs.
  StoreBigU64(out, value >= 0 ? bits | 0x8000000000000000u : ~bits);
}

void FlipCurrencyBits(std::int64_t value, std::uint8_t* out) {
  FlipLargeIntBits(value, out);
}

void FlipLargeIntBits(std::int64_t value, std::uint8_t* out) {
  StoreBigU64(out, static_cast<std::uint64_t>(value) ^ 0x8000000000000000u);
}

void FlipBuffer(std::span<std::uint8_t> bytes) {
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(~b);
}

std::int32_t UnflipIntegerBits(const std::uint8_t* in) {
  // XOR with the same mask undoes FlipIntegerBits exactly.
  return static_cast<std::int32_t>(LoadBigU32(in) ^ 0x80000000u);
}

}  // namespace horvane::engine
