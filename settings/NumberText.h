// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading whole numbers from settings text.
//
// Both readers accept the text only when all of it is the number: a stray
// character, an empty text or a value outside the signed 32-bit range gives
// no value, and the caller falls back to its default.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace horvane {

// An optional "+" or "-" followed by decimal digits.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text);

// A decimal number as above, or "0x"/"0X" followed by up to 32 bits of hex
// digits; hex values above 0x7FFFFFFF wrap to negative as a 32-bit integer.
std::optional<std::int32_t> ParseIniInt32(std::string_view text);

}  // namespace horvane
