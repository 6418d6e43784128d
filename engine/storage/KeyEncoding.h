// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Order-preserving encodings of numbers inside index keys.
//
// Keys are compared as plain unsigned byte strings, so every number is
// written big-endian and transformed so that byte order equals value order:
// signed integers get their sign bit inverted, doubles their sign bit set
// (non-negative) or every bit inverted (negative). Each writer fills exactly
// the width in its name; callers provide that many bytes.

#include <cstdint>
#include <span>

namespace horvane::engine {

// 4 bytes: big-endian, top bit inverted (dates, integers, times, record IDs).
void FlipIntegerBits(std::int32_t value, std::uint8_t* out);
// 2 bytes: big-endian, top bit inverted.
void FlipSmallIntBits(std::int16_t value, std::uint8_t* out);
// 2 bytes: big-endian, no bit inverted (booleans, words, field numbers).
void FlipWordBits(std::uint16_t value, std::uint8_t* out);
// 8 bytes: non-negative values (-0.0 included) big-endian with the top bit
// set, so that -0.0 and +0.0 give the same key; negative values big-endian
// with every bit inverted.
void FlipFloatBits(double value, std::uint8_t* out);
// 8 bytes: big-endian, top bit inverted (currency in units of 1/10000).
void FlipCurrencyBits(std::int64_t value, std::uint8_t* out);
// 8 bytes: big-endian, top bit inverted.
void FlipLargeIntBits(std::int64_t value, std::uint8_t* out);
// Inverts every bit, which turns ascending byte order into descending.
void FlipBuffer(std::span<std::uint8_t> bytes);

// The inverse of FlipIntegerBits, for readers of record IDs inside keys.
std::int32_t UnflipIntegerBits(const std::uint8_t* in);

}  // namespace horvane::engine
