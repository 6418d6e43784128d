// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings file's lines: defaults, reading every value form, writing
// the keys in their order into new and existing files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/CurrentSettings.h"
#include "settings/IniCodec.h"
#include "settings/NumberText.h"

namespace horvane {
namespace {

using Lines = std::vector<std::string>;

// Differs from DialogFont in face, colour, size, pitch and bold, so any font written from it is
// distinguishable from a default; its height is derived from size 10 (-13), as the written text at
// 567 shows.
TFontRecord FixedFont() {
  TFontRecord font;
  font.Face = "Courier New";
  font.Color = 255;
  font.Size = 10;
  font.Height = FontHeightForSize(10);
  font.Pitch = TFontPitch::Fixed;
  font.Bold = true;
  return font;
}

// Every value away from its default.
TCurrentSettings Changed() {
  // Flips each boolean from its default and sets Rounding to 5, which lies inside the 0 to 8 range
  // that reading accepts, so every value survives a round trip unchanged.
  TCurrentSettings values;
  values.PrinterFont = FixedFont();
  values.CaptionFont = FixedFont();
  values.CaptionFont.Face = "Arial";
  values.FieldFont = FixedFont();
  values.FieldFont.Italic = true;
  values.EntryUnits = false;
  values.ResultUnits = false;
  values.Clock24 = true;
  values.CalculatorMode = true;
  values.ToolTips = false;
  values.Rounding = 5;
  return values;
}

// A minimal file with one key in the section: every other value reads as its default, which
// isolates how that one key is parsed.
Lines SettingsWith(const std::string& key, const std::string& value) {
  return {"[Settings]", key + "=" + value};
}

TEST(CurrentSettingsDefaults, HoldTheFirstStartValues) {
  const TCurrentSettings values;
  EXPECT_EQ(values.PrinterFont, DialogFont());
  EXPECT_EQ(values.CaptionFont, DialogFont());
  EXPECT_EQ(values.FieldFont, DialogFont());
  EXPECT_TRUE(values.EntryUnits);
  EXPECT_TRUE(values.ResultUnits);
  EXPECT_FALSE(values.Clock24);
  EXPECT_FALSE(values.CalculatorMode);
  EXPECT_TRUE(values.ToolTips);
  EXPECT_EQ(values.Rounding, 0);
}


// Ten lines: the header plus nine keys, with CalculatorMode written before Clock24; index 0 is the
// header, so changed[1] is PrinterFont and changed[9] is Rounding.
TEST(IniCodecWrite, NewFileListsTheNineKeysInOrder) {
  const std::string font = "MS Sans Serif:-2147483640:-11:0:8: : ";
  const Lines expected = {"[Settings]",        "PrinterFont=" + font, "CaptionFont=" + font,
                          "FieldFont=" + font, "EntryUnits=1",        "ResultUnits=1",
                          "CalculatorMode=0",  "Clock24=0",           "ToolTips=1",
                          "Rounding=0"};
  EXPECT_EQ(SettingsToIniLines(TCurrentSettings{}), expected);

  const Lines changed = SettingsToIniLines(Changed());
  ASSERT_EQ(changed.size(), 10u);
  // Italic is off in FixedFont, so the last field is a blank rather than "I".
  EXPECT_EQ(changed[1], "PrinterFont=Courier New:255:-13:2:10:B: ");
  EXPECT_EQ(changed[6], "CalculatorMode=1");
  EXPECT_EQ(changed[9], "Rounding=5");
}

TEST(IniCodecWrite, RoundTripGivesBackEveryValue) {
  for (const TCurrentSettings& values : {TCurrentSettings{}, Changed()}) {
    // `current` differs in every font, so a font read back proves it was stored.
    TCurrentSettings current;
    // Reading keeps the current font only when a font value is missing or too short, so "Other"
    // surviving would mean the font was never written.
    current.PrinterFont.Face = current.CaptionFont.Face = current.FieldFont.Face = "Other";
    EXPECT_EQ(SettingsFromIniLines(SettingsToIniLines(values), current), values);
  }
  // What the rules refuse is written as they read it: no rounding, a size
  // inside 4 to 96 points.
  TCurrentSettings outOfRange;
  outOfRange.Rounding = -1;
  outOfRange.FieldFont.Size = 10000;
  outOfRange.CaptionFont.Size = 1;
  const Lines written = SettingsToIniLines(outOfRange);
  // No problems are reported, so the writer already stores values the reader accepts; the clamping
  // seen below comes out of reading those written lines.
  EXPECT_TRUE(SettingsProblems(written).empty());
  const TCurrentSettings read = SettingsFromIniLines(written, {});
  EXPECT_EQ(read.Rounding, 0);
  EXPECT_EQ(read.FieldFont.Size, kMaxFontSize);
  EXPECT_EQ(read.CaptionFont.Size, kMinFontSize);
}

// The section matches "[settings]" regardless of case; "Clock24 = 0" is rewritten in its old
// place, "Extra=yes" stays, and the missing keys follow the section's last non-blank line, ahead
// of the blank line before [Tail].
TEST(IniCodecWrite, ExistingFileKeepsItsOtherLines) {
  const Lines existing = {"; kept comment", "[Other]",   "Rounding=7", "",       "[settings]",
                          "Clock24 = 0",    "Extra=yes", "",           "[Tail]", "EntryUnits=0"};
  const Lines lines = SettingsToIniLines(Changed(), existing);
  const Lines expected = {"; kept comment",
                          "[Other]",
                          "Rounding=7",
                          "",
                          "[settings]",
                          "Clock24=1",
                          "Extra=yes",
                          "PrinterFont=" + FontToText(Changed().PrinterFont),
                          "CaptionFont=" + FontToText(Changed().CaptionFont),
                          "FieldFont=" + FontToText(Changed().FieldFont),
                          "EntryUnits=0",
                          "ResultUnits=0",
                          "CalculatorMode=1",
                          "ToolTips=0",
                          "Rounding=5",
                          "",
                          "[Tail]",
                          "EntryUnits=0"};
  EXPECT_EQ(lines, expected);
  // Rounding=7 in [Other] and EntryUnits=0 in [Tail] do not leak into the result, because only the
  // Settings section is read.
  EXPECT_EQ(SettingsFromIniLines(lines, {}), Changed());
}

// Twelve lines: the two existing ones, then the new header and nine keys, with no blank line
// between them.
TEST(IniCodecWrite, FileWithoutTheSectionGainsItAtTheEnd) {
  const Lines lines = SettingsToIniLines(TCurrentSettings{}, {"[Other]", "A=1"});
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "[Other]");
  EXPECT_EQ(lines[1], "A=1");
  EXPECT_EQ(lines[2], "[Settings]");
  EXPECT_EQ(lines[3].substr(0, 12), "PrinterFont=");
  EXPECT_EQ(lines[11], "Rounding=0");
}

// With no lines, fonts keep what `current` held while every other value takes its default.
TEST(IniCodecRead, EmptyLinesGiveDefaultsAndKeepTheFonts) {
  TCurrentSettings current = Changed();
  const TCurrentSettings values = SettingsFromIniLines({}, current);
  TCurrentSettings expected;
  expected.PrinterFont = current.PrinterFont;
  expected.CaptionFont = current.CaptionFont;
  expected.FieldFont = current.FieldFont;
  // Missing values take the defaults, not what `current` held.
  EXPECT_EQ(values, expected);
}

// Booleans go through integer parsing after blanks and one pair of quotes are trimmed; a value
// that fails to parse leaves the default, so "yes" reads true for EntryUnits but false for
// Clock24.
TEST(IniCodecRead, BooleansAreIntegersWithNonZeroTrue) {
  struct Case {
    std::string value;
    bool entryUnits;  // default true
    bool clock24;     // default false
  };
  const Case cases[] = {
      {"1", true, true},     {"0", false, false},
      {"5", true, true},     {"-1", true, true},
      {"0x10", true, true},  {"0x0", false, false},
      {" 0 ", false, false}, {"\"0\"", false, false},
      {"'1'", true, true},   {"yes", true, false},
      {"", true, false},     {"1x", true, false},
      {"1.0", true, false},  {"99999999999", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsFromIniLines(SettingsWith("EntryUnits", c.value), {}).EntryUnits,
              c.entryUnits)
        << c.value;
    EXPECT_EQ(SettingsFromIniLines(SettingsWith("Clock24", c.value), {}).Clock24, c.clock24)
        << c.value;
  }
}

// Decimal takes an optional sign and leading zeros; hex takes 0x or 0X and wraps past 0x7FFFFFFF,
// so 0xFFFFFFFF reads as -1; signed hex and decimal beyond int32 give no value.
TEST(IniCodecRead, IntegersAreDecimalOrHex) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"3", 3},
      {"+4", 4},
      {"-1", -1},
      {"0008", 8},
      {"0x8", 8},
      {"0XA", 10},
      {"0xff", 255},
      {"0x7FFFFFFF", 2147483647},
      {"0xFFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"0x100000000", std::nullopt},
      {"0x", std::nullopt},
      {"-0x1", std::nullopt},
      {"$10", std::nullopt},
      {"seven", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseIniInt32(c.text), c.value) << c.text;
    // For example "0xff" parses to 255, which lies outside 0 to 8, so the rounding reads as 0;
    // "0008" parses to 8 and is kept.
    const std::int32_t rounding =
        SettingsFromIniLines(SettingsWith("Rounding", c.text), {}).Rounding;
    // Only 0 to 8 is a rounding; anything else reads as none.
    const std::int32_t value = c.value.value_or(0);
    EXPECT_EQ(rounding, value >= 0 && value <= 8 ? value : 0) << c.text;
  }
}

// The length check follows quote trimming: "\"Arial:0:0\"" has eleven characters but nine once
// unquoted, so it keeps the current font.
TEST(IniCodecRead, FontsShorterThanTenCharactersKeepTheCurrentFont) {
  const TFontRecord current = FixedFont();
  TCurrentSettings base;
  base.FieldFont = current;
  struct Case {
    std::string value;
    bool keepsCurrent;
  };
  const Case cases[] = {
      {"", true}, {"Arial:0:0", true}, {"\"Arial:0:0\"", true}, {"Arial:0:0:", false}};
  for (const Case& c : cases) {
    const TFontRecord font =
        SettingsFromIniLines(SettingsWith("FieldFont", c.value), base).FieldFont;
    // Unlike TextToFont alone, which would give Arial at size 0, the settings reader turns
    // "Arial:0:0:" into DialogFont rather than the current font.
    if (c.keepsCurrent) {
      EXPECT_EQ(font, current) << c.value;
    } else {
      // Long enough to be decoded, but no font: the dialog's own.
      EXPECT_EQ(font, DialogFont()) << c.value;
    }
  }
}

// The key before any section and the keys in [Other] are skipped; "  [ SETTINGS ]  " matches once
// blanks and case are ignored, and a later section of the same name is searched too.
TEST(IniCodecRead, NamesIgnoreCaseAndBlanksAndTheFirstKeyWins) {
  const Lines lines = {"ToolTips=0",  // before any section
                       "[Other]",          "ToolTips=0",         "Rounding=3",
                       "  [ SETTINGS ]  ", "  tooltips  =  0  ", "ToolTips=1",
                       "Rounding",         "[Settings]",         "Rounding=6"};
  // The value is trimmed to "0", and the later "ToolTips=1" in the same section loses to this
  // first match.
  EXPECT_EQ(ReadIniString(lines, "settings", "TOOLTIPS"), "0");
  EXPECT_EQ(ReadIniString(lines, "Settings", "Missing"), std::nullopt);
  EXPECT_EQ(ReadIniString(lines, "Nowhere", "ToolTips"), std::nullopt);
  const TCurrentSettings values = SettingsFromIniLines(lines, {});
  EXPECT_FALSE(values.ToolTips);
  // A line without "=" is no key; the second section still counts.
  EXPECT_EQ(values.Rounding, 6);
}

}  // namespace
}  // namespace horvane
