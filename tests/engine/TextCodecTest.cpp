// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/TextCodec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace horvane::engine {
namespace {

std::string Byte(int value) {
  return std::string(1, static_cast<char>(value));
}

TEST(TextCodecTest, EveryByteHasACharacterOfItsOwnAndComesBackAsItself) {
  std::set<std::string> characters;
  for (int b = 0; b < 256; ++b) {
    const std::string utf8 = Windows1252ToUtf8(Byte(b));
    characters.insert(utf8);
    std::string back;
    const auto refusal = Utf8ToWindows1252(utf8, back);
    EXPECT_FALSE(refusal) << "byte " << b << ": " << refusal->Message();
    EXPECT_EQ(back, Byte(b)) << "byte " << b;
  }
  EXPECT_EQ(characters.size(), 256u);
}

TEST(TextCodecTest, BytesBecomeTheirWindows1252Characters) {
  struct TCase {
    int byte;
    std::string utf8;
  };
  const TCase cases[] = {
      {'A', "A"},
      {0x00, std::string(1, '\0')},
      {0x80, "\xE2\x82\xAC"},  // euro sign
      {0x8A, "\xC5\xA0"},      // S caron
      {0x99, "\xE2\x84\xA2"},  // trade mark sign
      {0x9F, "\xC5\xB8"},      // Y diaeresis
      {0xA0, "\xC2\xA0"},      // no-break space
      {0xC9, "\xC3\x89"},      // E acute
      {0xFF, "\xC3\xBF"},      // y diaeresis
      // The five bytes without a character keep the C1 control of their number.
      {0x81, "\xC2\x81"},
      {0x8D, "\xC2\x8D"},
      {0x8F, "\xC2\x8F"},
      {0x90, "\xC2\x90"},
      {0x9D, "\xC2\x9D"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Windows1252ToUtf8(Byte(c.byte)), c.utf8) << "byte " << c.byte;
  }
  EXPECT_EQ(Windows1252ToUtf8("Jos\xC9 \x80!"), "Jos\xC3\x89 \xE2\x82\xAC!");
}

TEST(TextCodecTest, RefusesWhatWindows1252CannotHoldAndWhatIsNotUtf8) {
  struct TCase {
    std::string utf8;
    std::size_t offset;
    std::size_t position;
    std::string message;
    std::string before;  // what `out` holds then
  };
  const TCase cases[] = {
      {"ab\xE2\x9C\x93", 2, 3,
       "the character \"\xE2\x9C\x93\" (U+2713) is not in the Windows-1252 character set", "ab"},
      {"\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80", 4, 3,
       "the character \"\xF0\x9F\x98\x80\" (U+1F600) is not in the Windows-1252 character set",
       "\xE9\xE9"},
      {"\xC5\x81", 0, 1, "\"\xC5\x81\" (U+0141)", ""},  // L with stroke: Windows-1250, not 1252
      // C1 controls other than the five are refused, and named by number only.
      {"x\xC2\x80", 1, 2, "the character (U+0080) is not in", "x"},
      {"x\xC2\x9F", 1, 2, "(U+009F)", "x"},
      // Not UTF-8: Windows-1252 itself, a stray continuation, overlong forms,
      // surrogates, past U+10FFFF, a cut sequence.
      {"caf\xE9", 3, 4, "the byte 0xE9 is not valid UTF-8", "caf"},
      {"\x80", 0, 1, "the byte 0x80 is not valid UTF-8", ""},
      {"\xC0\xAF", 0, 1, "0xC0", ""},
      {"\xE0\x80\xAF", 0, 1, "0xE0", ""},
      {"\xED\xA0\x80", 0, 1, "0xED", ""},
      {"\xF4\x90\x80\x80", 0, 1, "0xF4", ""},
      {"ok\xC3", 2, 3, "0xC3", "ok"},
      {"\xE2\x82!", 0, 1, "0xE2", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string out = "stale";
    const auto refusal = Utf8ToWindows1252(c.utf8, out);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Offset, c.offset);
    EXPECT_EQ(refusal->Position, c.position);
    EXPECT_NE(refusal->Message().find(c.message), std::string::npos) << refusal->Message();
    EXPECT_EQ(out, c.before);
  }
}

}  // namespace
}  // namespace horvane::engine
