// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/Collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace horvane::engine {
namespace {

std::vector<std::uint8_t> Text(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

std::vector<std::uint8_t> Terminated(const std::string& s) {
  std::vector<std::uint8_t> bytes = Text(s);
  bytes.push_back(0);
  return bytes;
}

TEST(UpperCase1252Test, FoldsExactlyTheLettersThatHaveACapital) {
  struct TCase {
    int lower;
    int upper;
  };
  const TCase cases[] = {
      {'a', 'A'},   {'m', 'M'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xE9, 0xC9}, {0xF6, 0xD6},
      {0xF8, 0xD8}, {0xFE, 0xDE}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(UpperChar1252(static_cast<std::uint8_t>(c.lower)), c.upper) << "byte " << c.lower;
  }
  // Characters without a capital in Windows-1252 stay as they are.
  for (int unchanged : {0xF7, 0xDF, 0xB5, 0xAA, 0xBA, 0x30, 0x40, 0x5B, 0x7B, 0x83, 0x00, 0x7F}) {
    EXPECT_EQ(UpperChar1252(static_cast<std::uint8_t>(unchanged)), unchanged)
        << "byte " << unchanged;
  }
}

TEST(UpperCase1252Test, IsIdempotentAndOnlyMovesBytesDown) {
  for (int c = 0; c < 256; ++c) {
    const std::uint8_t upper = UpperChar1252(static_cast<std::uint8_t>(c));
    EXPECT_EQ(UpperChar1252(upper), upper) << "byte " << c;
    EXPECT_LE(upper, c) << "byte " << c;
  }
}

TEST(SameNameIgnoringCaseTest, NamesAreEqualExactlyWhenTheirUpperCaseIs) {
  struct TCase {
    std::string a;
    std::string b;
    bool same;
  };
  const TCase cases[] = {
      {"Employee ID", "EMPLOYEE id", true},
      {"timetrx.dat", "TimeTrx.DAT", true},
      {"caf\xE9", "CAF\xC9", true},            // e acute
      {"\x9A\x9C\xFF", "\x8A\x8C\x9F", true},  // s caron, oe, y diaeresis
      {"", "", true},
      {"Employee", "Employee ", false},  // blanks count
      {"\xDF", "SS", false},     // sharp s has no capital of its own
      {"\xF7", "\xD7", false},  // division and multiplication sign
      {"ab", "abc", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameNameIgnoringCase(c.b, c.a), c.same) << c.b << " / " << c.a;
    EXPECT_EQ(NameKey(c.a) == NameKey(c.b), c.same) << c.a << " / " << c.b;
  }
  // The key is the rule's own form, character by character.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string x(1, static_cast<char>(a)), y(1, static_cast<char>(b));
      ASSERT_EQ(SameNameIgnoringCase(x, y), NameKey(x) == NameKey(y)) << a << " " << b;
      ASSERT_EQ(SameNameIgnoringCase(x, y), UpperChar1252(static_cast<std::uint8_t>(a)) ==
                                                UpperChar1252(static_cast<std::uint8_t>(b)))
          << a << " " << b;
    }
  }
}

TEST(OSUpperStringTest, StopsAtTheTerminatorAndAtTheEndOfTheBuffer) {
  std::vector<std::uint8_t> text = Text(std::string("smith\0abc", 9));
  OSUpperString(0, 0, text);
  EXPECT_EQ(text, Text(std::string("SMITH\0abc", 9)));

  // No terminator: every byte of the span is folded, nothing past it.
  std::vector<std::uint8_t> buffer = Text("xyzq");
  OSUpperString(0, 0, std::span<std::uint8_t>(buffer.data(), 3));
  EXPECT_EQ(buffer, Text("XYZq"));
}

TEST(CompareBytesTest, ComparesUnsignedBytesAndHonoursDescending) {
  struct TCase {
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    int ascending;
  };
  const TCase cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{1, 2, 3}, {1, 2, 4}, -1},
      {{2, 0, 0}, {1, 9, 9}, 1},
      {{0x80, 0, 0}, {0x7F, 0xFF, 0xFF}, 1},  // unsigned: 0x80 is above 0x7F
      {{0x00, 0xFF, 0xFF}, {0x01, 0x00, 0x00}, -1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CompareBytes(c.a.data(), c.b.data(), 3, false), c.ascending);
    EXPECT_EQ(CompareBytes(c.a.data(), c.b.data(), 3, true), -c.ascending);
  }
  const std::uint8_t x[] = {5, 1};
  const std::uint8_t y[] = {5, 2};
  EXPECT_EQ(CompareBytes(x, y, 1, false), 0) << "only count bytes take part";
  EXPECT_EQ(CompareBytes(x, y, 0, false), 0);
  EXPECT_EQ(CompareBytes(nullptr, y, 2, false), 1);
  EXPECT_EQ(CompareBytes(nullptr, y, 2, true), 1);
}

// Short keys are compared without memcmp: every length and every place of
// the first difference, with bytes on both sides of 0x80 and equal bytes
// after the difference that would mislead a comparison of whole words.
TEST(CompareBytesTest, ShortKeysOrderExactlyAsMemcmp) {
  for (std::size_t count = 1; count <= 12; ++count) {
    for (std::size_t at = 0; at <= count; ++at) {  // at == count: equal
      for (const auto& [low, high] : {std::pair<int, int>{0x00, 0x01}, {0x7F, 0x80}, {0x10, 0xFF}}) {
        SCOPED_TRACE(testing::Message() << count << " bytes, differing at " << at);
        std::vector<std::uint8_t> a(count, 0x5A);
        std::vector<std::uint8_t> b(count, 0x5A);
        if (at < count) {
          a[at] = static_cast<std::uint8_t>(low);
          b[at] = static_cast<std::uint8_t>(high);
          // Later bytes that order the other way.
          for (std::size_t i = at + 1; i < count; ++i) {
            a[i] = 0xFF;
            b[i] = 0x00;
          }
        }
        const int difference = std::memcmp(a.data(), b.data(), count);
        const int expected = (difference > 0) - (difference < 0);
        EXPECT_EQ(CompareBytes(a.data(), b.data(), count, false), expected);
        EXPECT_EQ(CompareBytes(b.data(), a.data(), count, false), -expected);
        EXPECT_EQ(CompareBytes(a.data(), b.data(), count, true), -expected);
      }
    }
  }
}

TEST(OSCompareStringsTest, LanguageZeroIsByteOrderUpToTheTerminator) {
  struct TCase {
    std::string a;
    std::string b;
    bool caseInsensitive;
    int expected;
  };
  const TCase cases[] = {
      {"SMITH", "SMITH", false, 0},
      {"ABC", "ABCD", false, -1},  // the terminator is the smallest byte
      {"ABD", "ABCD", false, 1},
      {"smith", "SMITH", false, 1},
      {"smith", "SMITH", true, 0},
      {"\xE9t\xE9", "\xC9T\xC9", true, 0},  // accented small letters fold too
      {"\xE9", "f", false, 1},              // no accent folding under language 0
      {"Z", "a", false, -1},
      {"Z", "a", true, 1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(OSCompareStrings(0, 0, Terminated(c.a), c.caseInsensitive, 0, Terminated(c.b)),
              c.expected)
        << c.a << " vs " << c.b;
  }
}

TEST(OSCompareStringsTest, CountComparesExactlyThatManyBytes) {
  const std::vector<std::uint8_t> a = Text(std::string("AB\0X", 4));
  const std::vector<std::uint8_t> b = Text(std::string("AB\0Y", 4));
  EXPECT_EQ(OSCompareStrings(0, 0, a, false, 0, b), 0) << "stops at the terminator";
  EXPECT_EQ(OSCompareStrings(0, 0, a, false, 3, b), 0);
  EXPECT_EQ(OSCompareStrings(0, 0, a, false, 4, b), -1) << "a count reaches past the terminator";
}

TEST(OSCompareStringsTest, UnterminatedTextsEndAtTheirBuffer) {
  // Damaged texts without a terminator: the end of the span acts as one.
  const std::vector<std::uint8_t> a = Text("ABC");
  const std::vector<std::uint8_t> b = Text("ABCD");
  EXPECT_EQ(OSCompareStrings(0, 0, a, false, 0, b), -1);
  EXPECT_EQ(OSCompareStrings(0, 0, a, false, 0, a), 0);
  EXPECT_EQ(OSCompareStrings(0, 0, a, false, 10, Text("ABC")), 0);
}

// Language 0 answers as the rule it is written from, byte by byte with the
// end of a span read as zero: every pair of short texts over letters of
// both cases, accented letters that fold, bytes on both sides of 0x80 and
// embedded zeros; and every pair of IDs up to 17 bytes long that differ in
// one byte or in length, wherever that falls against the eight-byte words
// the comparison takes at a time. With and without a count, each way of
// folding.
TEST(OSCompareStringsTest, LanguageZeroAnswersAsTheByteRuleForEveryPair) {
  const auto rule = [](const std::vector<std::uint8_t>& a, bool fold, std::size_t count,
                       const std::vector<std::uint8_t>& b) {
    const auto at = [](const std::vector<std::uint8_t>& t, std::size_t i) -> std::uint8_t {
      return i < t.size() ? t[i] : 0;
    };
    const std::size_t limit = count == 0 ? std::max(a.size(), b.size()) + 1 : count;
    for (std::size_t i = 0; i < limit; ++i) {
      const std::uint8_t ca = fold ? UpperChar1252(at(a, i)) : at(a, i);
      const std::uint8_t cb = fold ? UpperChar1252(at(b, i)) : at(b, i);
      if (ca != cb) return ca < cb ? -1 : 1;
      if (count == 0 && ca == 0) break;
    }
    return 0;
  };
  const std::uint8_t alphabet[] = {0x00, 'a', 'A', 'Z', 0xE9, 0xC9, 0xFF, 0x9F};
  std::vector<std::vector<std::uint8_t>> shortTexts{{}};
  for (std::size_t from = 0; from < shortTexts.size() && shortTexts[from].size() < 3; ++from) {
    for (const std::uint8_t c : alphabet) {
      std::vector<std::uint8_t> longer = shortTexts[from];
      longer.push_back(c);
      shortTexts.push_back(longer);
    }
  }
  const std::vector<std::uint8_t> id = Text("EMP-00000123abcde");
  std::vector<std::vector<std::uint8_t>> ids;
  for (std::size_t length = 0; length <= id.size(); ++length) {
    ids.emplace_back(id.begin(), id.begin() + static_cast<std::ptrdiff_t>(length));
    ids.push_back(
        Terminated(std::string(id.begin(), id.begin() + static_cast<std::ptrdiff_t>(length))));
  }
  for (std::size_t place = 0; place < id.size(); ++place) {
    for (const std::uint8_t c : alphabet) {
      std::vector<std::uint8_t> changed = id;
      changed[place] = c;
      ids.push_back(changed);
    }
  }
  int failures = 0;
  const auto comparePairs = [&](const std::vector<std::vector<std::uint8_t>>& texts,
                                std::initializer_list<std::size_t> counts) {
    for (const auto& a : texts) {
      for (const auto& b : texts) {
        for (const bool fold : {false, true}) {
          for (const std::size_t count : counts) {
            const int expected = rule(a, fold, count, b);
            if (OSCompareStrings(0, 0, a, fold, count, b) != expected && ++failures <= 5) {
              ADD_FAILURE() << testing::PrintToString(a) << " vs " << testing::PrintToString(b)
                            << (fold ? " folded" : "") << ", count " << count;
            }
          }
        }
      }
    }
  };
  comparePairs(shortTexts, {0, 1, 2, 4});
  comparePairs(ids, {0, 1, 8, 9, 16, 20});
  EXPECT_EQ(failures, 0);
}

TEST(OSCompareStringsTest, OtherLanguagesIgnoreAccentsAndOptionallyCase) {
  EXPECT_EQ(OSCompareStrings(9, 0, Terminated("\xE9t\xE9"), false, 0, Terminated("ete")), 0);
  EXPECT_EQ(OSCompareStrings(9, 0, Terminated("\xC9TE"), true, 0, Terminated("ete")), 0);
  EXPECT_NE(OSCompareStrings(9, 0, Terminated("\xC9TE"), false, 0, Terminated("ete")), 0);
  EXPECT_EQ(OSCompareStrings(9, 0, Terminated("\xE9"), false, 0, Terminated("f")), -1);
}

TEST(CharMapTest, LanguageZeroIsTheIdentity) {
  const TCharMap map = GetLanguageCharMap(0, 0);
  for (int c = 0; c < 256; ++c) {
    ASSERT_EQ(map[c], c);
    EXPECT_EQ(GetCharMapPos(map, static_cast<std::uint8_t>(c)), static_cast<std::size_t>(c));
  }
  EXPECT_EQ(GetPriorChar(map, 'B'), 'A');
  EXPECT_EQ(GetNextChar(map, 'B'), 'C');
  EXPECT_EQ(GetPriorChar(map, 0), 0) << "nothing before the first character";
  EXPECT_EQ(GetNextChar(map, 255), 255) << "nothing after the last character";
  EXPECT_TRUE(EqualToFirstChar(map, 0));
  EXPECT_TRUE(EqualToLastChar(map, 255));
  EXPECT_FALSE(EqualToFirstChar(map, 1));
  EXPECT_FALSE(EqualToLastChar(map, 254));
}

TEST(CharMapTest, OtherLanguagesGiveAPermutationInAccentIgnoringOrder) {
  const TCharMap map = GetLanguageCharMap(9, 1);
  TCharMap sorted = map;
  std::sort(sorted.begin(), sorted.end());
  for (int c = 0; c < 256; ++c) ASSERT_EQ(sorted[c], c) << "every byte value exactly once";
  // An accented e sorts among the plain e's, before f.
  EXPECT_LT(GetCharMapPos(map, 0xE9), GetCharMapPos(map, 'f'));
  EXPECT_GT(GetCharMapPos(map, 0xE9), GetCharMapPos(map, 'd'));
  EXPECT_EQ(GetLanguageCharMap(9, 1), map) << "a cached map is the same map";
}

TEST(LanguageTest, OnlyLanguageZeroIsAvailable) {
  EXPECT_TRUE(LanguageAvailable(0, 0));
  EXPECT_FALSE(LanguageAvailable(9, 0));
  EXPECT_FALSE(LanguageAvailable(1033, 0));
}

}  // namespace
}  // namespace horvane::engine
