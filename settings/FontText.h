// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Fonts as the settings file stores them.
//
// A font travels as one line of text with seven fields joined by ":":
//   face:colour:height:pitch:size:B-or-blank:I-or-blank
// e.g. "MS Sans Serif:-2147483640:-11:0:8: : ". Underline, strike-out and
// character set are deliberately not part of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace horvane {

enum class TFontPitch : std::int32_t { Default = 0, Variable = 1, Fixed = 2 };

// A colour with the top bit set names a system colour by the index in its
// low byte; plain colours are 0x00BBGGRR.
inline constexpr std::int32_t kSystemColorFlag = INT32_MIN;
inline constexpr std::int32_t kWindowTextColor = kSystemColorFlag | 8;  // -2147483640

// Font heights relate to point sizes at this resolution.
inline constexpr std::int32_t kFontPixelsPerInch = 96;

// A plain font record: what the font dialog picks and the file keeps.
struct TFontRecord {
  std::string Face;
  std::int32_t Color = kWindowTextColor;
  // Pixels; negative means character height, positive cell height.
  std::int32_t Height = 0;
  TFontPitch Pitch = TFontPitch::Default;
  std::int32_t Size = 0;  // points
  bool Bold = false;
  bool Italic = false;

  bool operator==(const TFontRecord&) const = default;
};

// The settings dialog's own font: "MS Sans Serif", height -11 (8 points),
// window-text colour, default pitch, no style. All three settings fonts
// start from it.
TFontRecord DialogFont();

// The character height, in pixels, of a font of `points` points.
std::int32_t FontHeightForSize(std::int32_t points);

// The font text of `font`.
std::string FontToText(const TFontRecord& font);

// Decodes a font text. A text shorter than 10 characters (the empty text
// included) returns `fallback` unchanged. Anything longer is decoded even
// when fields are missing: missing or unreadable numbers become 0, missing
// flags are off, and an unknown pitch reads as the default pitch. The size
// is applied after the height, so the height always follows the size.
TFontRecord TextToFont(std::string_view text, const TFontRecord& fallback);

}  // namespace horvane
