// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/SettingsRules.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/public/Collation.h"
#include "settings/FontText.h"
#include "settings/IniCodec.h"
#include "settings/NumberText.h"

namespace horvane {
namespace {

// The key is compared with the three font keys ignoring case, so "printerfont" counts as a font
// key.
bool IsFontKey(std::string_view key) {
  for (const std::string_view font : {"PrinterFont", "CaptionFont", "FieldFont"}) {
    if (engine::SameNameIgnoringCase(key, font)) return true;
  }
  return false;
}

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Splits at every colon and keeps empty fields. "a::b" gives "a", "" and "b"; a text without a
// colon gives one field, and an empty text gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t colon = text.find(':');
    fields.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) return fields;
    text.remove_prefix(colon + 1);
  }
}

// Fields are face, colour, height, pitch, size, bold and italic; numbers[i] holds field i + 1, so
// numbers[2] is the pitch and numbers[3] the size. Example: "Arial:0:-13:2:120:B:" passes every
// test up to the size and gives "has a size of 120 points, not 4 to 96".
std::string FontTextProblem(std::string_view text) {
  // Too short to be decoded at all: the font is left as it is.
  if (text.size() < 10) return {};
  // Tested before splitting, so a control character anywhere in the text is named as such, even
  // when the fields are wrong as well.
  if (HasControlCharacter(text)) return "holds a control character";
  constexpr const char* kNotAFont = "is not a font (face:colour:height:pitch:size:bold:italic)";
  const std::vector<std::string_view> fields = SplitFields(text);
  if (fields.size() != 7) return kNotAFont;
  std::array<std::int32_t, 4> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Font numbers are decimal only; "0x10" is not a font number here, though it is a sound
    // boolean.
    const std::optional<std::int32_t> number = ParseDecimalInt32(fields[i + 1]);
    if (!number) return kNotAFont;
    numbers[i] = *number;
  }
  const std::int32_t pitch = numbers[2];
  const std::int32_t size = numbers[3];
  if (pitch < 0 || pitch > 2) return kNotAFont;
  // The italic blank ends the line, where an INI reader trims it away.
  if ((fields[5] != "B" && fields[5] != " ") ||
      (fields[6] != "I" && fields[6] != " " && !fields[6].empty()))
    return kNotAFont;
  if (size < kMinFontSize || size > kMaxFontSize) {
    return "has a size of " + std::to_string(size) + " points, not " +
           std::to_string(kMinFontSize) + " to " + std::to_string(kMaxFontSize);
  }
  return {};
}

}  // namespace

// Font keys are judged by FontTextProblem; a key that is none of the nine gives no problem at all.
std::string SettingValueProblem(std::string_view key, std::string_view value) {
  if (IsFontKey(key)) return FontTextProblem(value);
  const bool known = std::any_of(kSettingsKeys.begin(), kSettingsKeys.end(), [&](auto name) {
    return engine::SameNameIgnoringCase(key, name);
  });
  if (!known) return {};
  // ParseIniInt32 also takes hex, so "0x8" is a sound rounding and "0x1" a sound boolean, while
  // "yes" or "1.5" is not a number.
  const std::optional<std::int32_t> number = ParseIniInt32(value);
  if (engine::SameNameIgnoringCase(key, "Rounding")) {
    if (!number || *number < kNoRounding || *number > kMaxRounding) {
      return "is not a rounding (0 to " + std::to_string(kMaxRounding) + ")";
    }
    return {};
  }
  return number ? std::string() : std::string("is not a number");
}

// Each key is looked up as the program spells it, in kSettingsKeys order. A key the lines do not
// hold is skipped, not reported, so that setting keeps its default without a notice.
std::vector<TSettingProblem> SettingsProblems(const std::vector<std::string>& lines) {
  std::vector<TSettingProblem> problems;
  for (const std::string_view key : kSettingsKeys) {
    const std::optional<std::string> value = ReadIniString(lines, kSettingsSection, key);
    if (!value) continue;
    if (std::string why = SettingValueProblem(key, *value); !why.empty()) {
      problems.push_back({std::string(key), *value, std::move(why)});
    }
  }
  return problems;
}

// The values come from a default-constructed TCurrentSettings, with booleans written as "1" or
// "0". Any key that is not a font or one of the five booleans gets the rounding default.
std::string DefaultSettingText(std::string_view key) {
  if (IsFontKey(key)) return FontToText(DialogFont());
  const TCurrentSettings defaults;
  const auto text = [](bool value) { return std::string(value ? "1" : "0"); };
  if (engine::SameNameIgnoringCase(key, "EntryUnits")) return text(defaults.EntryUnits);
  if (engine::SameNameIgnoringCase(key, "ResultUnits")) return text(defaults.ResultUnits);
  if (engine::SameNameIgnoringCase(key, "CalculatorMode")) return text(defaults.CalculatorMode);
  if (engine::SameNameIgnoringCase(key, "Clock24")) return text(defaults.Clock24);
  if (engine::SameNameIgnoringCase(key, "ToolTips")) return text(defaults.ToolTips);
  return std::to_string(defaults.Rounding);
}

std::vector<std::string> WithSoundSettings(std::vector<std::string> lines) {
  // The problems are found once, on the lines as given, and then each key is rewritten where it
  // stands.
  for (const TSettingProblem& problem : SettingsProblems(lines)) {
    lines = WithIniString(std::move(lines), kSettingsSection, problem.Key,
                          DefaultSettingText(problem.Key));
  }
  return lines;
}

// A rounding outside the range becomes kNoRounding, not the nearest value. A face holding a
// control character or ":" replaces the whole font with DialogFont and skips the size test.
TCurrentSettings SoundSettings(TCurrentSettings values) {
  if (values.Rounding < kNoRounding || values.Rounding > kMaxRounding)
    values.Rounding = kNoRounding;
  for (TFontRecord* font : {&values.PrinterFont, &values.CaptionFont, &values.FieldFont}) {
    if (HasControlCharacter(font->Face) || font->Face.find(':') != std::string::npos) {
      *font = DialogFont();
      continue;
    }
    // Example: a size of 200 becomes 96 and a size of 2 becomes 4. Height is recomputed only when
    // the size changed, so the two agree again.
    const std::int32_t size = std::clamp(font->Size, kMinFontSize, kMaxFontSize);
    if (size != font->Size) {
      font->Size = size;
      font->Height = FontHeightForSize(size);
    }
  }
  return values;
}

}  // namespace horvane
