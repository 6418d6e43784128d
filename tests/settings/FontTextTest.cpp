// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Fonts to and from the text the settings file keeps them in.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "settings/FontText.h"

namespace horvane {
namespace {

TFontRecord Font(std::string face, std::int32_t color, std::int32_t size,
                 TFontPitch pitch = TFontPitch::Default, bool bold = false, bool italic = false) {
  TFontRecord font;
  font.Face = std::move(face);
  font.Color = color;
  font.Size = size;
  font.Height = FontHeightForSize(size);
  font.Pitch = pitch;
  font.Bold = bold;
  font.Italic = italic;
  return font;
}

TEST(FontText, DialogFontIsEightPointSansSerifInWindowText) {
  const TFontRecord font = DialogFont();
  EXPECT_EQ(font.Face, "MS Sans Serif");
  EXPECT_EQ(font.Color, -2147483640);
  EXPECT_EQ(font.Height, -11);
  EXPECT_EQ(font.Size, 8);
  EXPECT_EQ(font.Pitch, TFontPitch::Default);
  EXPECT_FALSE(font.Bold);
  EXPECT_FALSE(font.Italic);
  EXPECT_EQ(FontToText(font), "MS Sans Serif:-2147483640:-11:0:8: : ");
}

TEST(FontText, WritesSevenFieldsWithFlagsOrBlanks) {
  struct Case {
    TFontRecord font;
    std::string text;
  };
  const Case cases[] = {
      {Font("Courier New", 255, 10, TFontPitch::Fixed, true, true), "Courier New:255:-13:2:10:B:I"},
      {Font("Arial", 0x00FF8000, 12, TFontPitch::Variable, true), "Arial:16744448:-16:1:12:B: "},
      {Font("Arial", 0, 9, TFontPitch::Default, false, true), "Arial:0:-12:0:9: :I"},
      {Font("", 0, 0), ":0:0:0:0: : "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontToText(c.font), c.text);
    EXPECT_EQ(TextToFont(c.text, DialogFont()), c.font) << c.text;
  }
}

TEST(FontText, TextsShorterThanTenCharactersKeepTheFallback) {
  const TFontRecord fallback = Font("Fallback Face", 42, 14, TFontPitch::Fixed, true, true);
  for (const std::string text : {"", "A", "Arial:0:0", "123456789"})
    EXPECT_EQ(TextToFont(text, fallback), fallback) << '"' << text << '"';
}

TEST(FontText, TenCharactersOrMoreDecodeEvenWithFieldsMissing) {
  // The fallback must not leak into a decoded font: every field not in the
  // text comes out as zero or off.
  const TFontRecord fallback = Font("Fallback Face", 42, 14, TFontPitch::Fixed, true, true);
  struct Case {
    std::string text;
    TFontRecord font;
  };
  const Case cases[] = {
      {"Arial:0:0:", Font("Arial", 0, 0)},
      {"Arial:255:", Font("Arial", 255, 0)},
      {"Times:1:-9:2:", Font("Times", 1, 0, TFontPitch::Fixed)},
      {"Times:1:-9:2:11:B:", Font("Times", 1, 11, TFontPitch::Fixed, true)},
      // Unreadable numbers read as 0, an unknown pitch as the default one.
      {"Arial:red:x:7:big:B:I", Font("Arial", 0, 0, TFontPitch::Default, true, true)},
      {"Arial:2147483648:0:-1:99999999999: : ", Font("Arial", 0, 0)},
      {"Arial:-2147483648:0:1:+9: : ", Font("Arial", INT32_MIN, 9, TFontPitch::Variable)},
      // Flags look only at the first character of their field.
      {"Arial:0:0:0:8:Bold:Italic", Font("Arial", 0, 8, TFontPitch::Default, true, true)},
      {"Arial:0:0:0:8:b:i", Font("Arial", 0, 8)},
      // Without any ":" every field is empty and the whole text is what the
      // italic flag looks at.
      {"Italic Font", Font("", 0, 0, TFontPitch::Default, false, true)},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToFont(c.text, fallback), c.font) << c.text;
}

TEST(FontText, SizeDecidesTheHeight) {
  // The stored height is never trusted: a text whose height disagrees with
  // its size decodes to the height of the size.
  EXPECT_EQ(TextToFont("Arial:0:-99:0:12: : ", DialogFont()).Height, -16);
  EXPECT_EQ(TextToFont("Arial:0:-99:0:: : ", DialogFont()).Height, 0);

  struct Case {
    std::int32_t points;
    std::int32_t height;
  };
  const Case cases[] = {{8, -11},
                        {9, -12},
                        {10, -13},
                        {11, -15},
                        {12, -16},
                        {72, -96},
                        {0, 0},
                        {-8, 11},
                        {1, -1},
                        {INT32_MAX, INT32_MIN},
                        {INT32_MIN, INT32_MAX}};
  for (const Case& c : cases) EXPECT_EQ(FontHeightForSize(c.points), c.height) << c.points;
}

TEST(FontText, RestOfTheTextIsCutTo255CharactersAfterEachField) {
  // After the face the rest keeps only 255 characters, which here ends
  // before the colour's ":"; so the colour is empty and nothing else is read.
  const std::string text = "X:" + std::string(253, '0') + "12:1:2:3:B:I";
  EXPECT_EQ(TextToFont(text, DialogFont()), Font("X", 0, 0));
  // One zero fewer and the colour's ":" is the last character kept, so the
  // colour is read and the fields after it are gone.
  const std::string shorter = "X:" + std::string(252, '0') + "12:1:2:3:B:I";
  EXPECT_EQ(TextToFont(shorter, DialogFont()), Font("X", 12, 0));
}

}  // namespace
}  // namespace horvane
