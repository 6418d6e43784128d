// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/FontText.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "settings/NumberText.h"

namespace horvane {
namespace {

// The rest of a font text carried to the next field is cut to this length,
// which bounds what a long face name can push past.
constexpr std::size_t kMaxRestLength = 255;

// Takes the field before the next ":" off `rest`. Without a ":" the field is
// empty and `rest` stays as it was, so later flags still look at it.
std::string_view CutField(std::string_view& rest) {
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view field = rest.substr(0, colon);
  rest = rest.substr(colon + 1, kMaxRestLength);
  return field;
}

std::int32_t FieldNumber(std::string_view field) {
  return ParseDecimalInt32(field).value_or(0);
}

TFontPitch PitchFromNumber(std::int32_t number) {
  switch (number) {
    case static_cast<std::int32_t>(TFontPitch::Variable):
      return TFontPitch::Variable;
    case static_cast<std::int32_t>(TFontPitch::Fixed):
      return TFontPitch::Fixed;
    default:
      return TFontPitch::Default;
  }
}

}  // namespace

TFontRecord DialogFont() {
  TFontRecord font;
  font.Face = "MS Sans Serif";
  font.Color = kWindowTextColor;
  font.Height = -11;
  font.Pitch = TFontPitch::Default;
  font.Size = 8;
  return font;
}

std::int32_t FontHeightForSize(std::int32_t points) {
  // points * 96 / 72, rounded half away from zero, as a character height.
  const std::int64_t scaled = std::int64_t{points} * kFontPixelsPerInch;
  const std::int64_t half = scaled >= 0 ? 36 : -36;
  const std::int64_t pixels = (scaled + half) / 72;
  const std::int64_t height = std::clamp<std::int64_t>(
      -pixels, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(height);
}

std::string FontToText(const TFontRecord& font) {
  std::string text = font.Face;
  for (const std::int32_t number :
       {font.Color, font.Height, static_cast<std::int32_t>(font.Pitch), font.Size}) {
    text += ':';
    text += std::to_string(number);
  }
  text += font.Bold ? ":B:" : ": :";
  text += font.Italic ? "I" : " ";
  return text;
}

TFontRecord TextToFont(std::string_view text, const TFontRecord& fallback) {
  if (text.size() < 10) return fallback;
  std::string_view rest = text;
  TFontRecord font;
  font.Face = std::string(CutField(rest));
  font.Color = FieldNumber(CutField(rest));
  // The stored height is passed over: the size, applied after it, decides
  // the height, so the two can never disagree.
  CutField(rest);
  font.Pitch = PitchFromNumber(FieldNumber(CutField(rest)));
  font.Size = FieldNumber(CutField(rest));
  font.Height = FontHeightForSize(font.Size);
  font.Bold = CutField(rest).starts_with('B');
  font.Italic = rest.starts_with('I');
  return font;
}

}  // namespace horvane
