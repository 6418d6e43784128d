// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Text collation for index keys and string comparisons.
//
// A table carries a language ID and a sort ID. Language ID 0 (the only one
// the program's tables use) means plain unsigned byte order and upper-casing
// by the fixed Windows-1252 mapping of US English; every result under it is
// part of the stored key bytes and therefore of the document format.
//
// For any other language ID the engine offers no locale of its own: tables
// cannot be created with one (LanguageAvailable says no), but a file that
// names one must still be read and compared without harm, so those calls
// fall back to a deterministic accent-ignoring order over Windows-1252.
//
// Texts are handled as byte spans. A zero byte ends a text early; the end of
// the span ends it too, so a damaged text without a terminator never makes a
// read run past its buffer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace horvane::engine {

// The 256 byte values in collation order.
using TCharMap = std::array<std::uint8_t, 256>;

// True when a table with these IDs can be created and collated exactly.
bool LanguageAvailable(std::uint16_t languageId, std::uint16_t sortId);

// Windows-1252 upper case of one byte: a-z, the accented small letters
// (except division sign and sharp s), and the four small letters of the
// 0x80..0x9F range that have a capital (s and z caron, oe, y diaeresis).
std::uint8_t UpperChar1252(std::uint8_t c);

// Whether two names are the same name: equal after UpperChar1252, byte
// for byte. This is the one rule for every name the program compares
// without regard to case: databases, tables, fields, indexes, filter
// fields and keywords, settings keys. Blanks count; a caller that ignores
// surrounding blanks trims them first.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The form SameNameIgnoringCase compares, for keys of tables of names:
// SameNameIgnoringCase(a, b) exactly when NameKey(a) == NameKey(b).
std::string NameKey(std::string_view name);

// Upper-cases a zero-terminated text in place, up to its terminating zero
// or the end of the span. The length never changes.
void OSUpperString(std::uint16_t languageId, std::uint16_t sortId, std::span<std::uint8_t> text);

namespace detail {

inline std::uint32_t LoadBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// memcmp's order over 4 to 8 bytes from two overlapping 4-byte words: once
// the first four agree, the first difference lies in the last four. Record
// numbers, IDs and other short keys are compared without a call.
inline int CompareShortBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
  std::uint32_t x = LoadBigEndian32(a);
  std::uint32_t y = LoadBigEndian32(b);
  if (x == y) {
    x = LoadBigEndian32(a + count - 4);
    y = LoadBigEndian32(b + count - 4);
  }
  return (x > y) - (x < y);
}

}  // namespace detail

// Unsigned comparison of the first `count` bytes: -1, 0 or 1, the sign
// inverted when `descending`. A missing first operand compares as greater.
// In line: index searches call it for every probe.
inline int CompareBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count,
                        bool descending) {
  if (a == nullptr) return 1;
  if (b == nullptr) return descending ? 1 : -1;
  int result = 0;
  if (count >= 4 && count <= 8) {
    result = detail::CompareShortBytes(a, b, count);
  } else if (count > 0) {
    const int difference = std::memcmp(a, b, count);
    result = (difference > 0) - (difference < 0);
  }
  return descending ? -result : result;
}

// Compares two texts. With count 0 the texts are compared up to and
// including their terminating zero; otherwise exactly `count` bytes (bytes
// beyond a span read as zero). Language ID 0: byte order, both sides folded
// to upper case first when `caseInsensitive`.
int OSCompareStrings(std::uint16_t languageId, std::uint16_t sortId,
                     std::span<const std::uint8_t> a, bool caseInsensitive, std::size_t count,
                     std::span<const std::uint8_t> b);

// Single-character comparisons under the table's locale: -1, 0 or 1.
int OSCompareChar(std::uint16_t languageId, std::uint16_t sortId, std::uint8_t a, std::uint8_t b,
                  bool caseInsensitive);
int OSCompareCharNoAccent(std::uint16_t languageId, std::uint16_t sortId, std::uint8_t a,
                          std::uint8_t b);
// Byte order for language ID 0 (after folding when asked), else the locale.
int CompareChar(std::uint16_t languageId, std::uint16_t sortId, std::uint8_t a, std::uint8_t b,
                bool caseInsensitive);

// The character map of a language: the identity for language ID 0, else the
// byte values sorted by OSCompareCharNoAccent (ties by byte value). Maps are
// built once per (language, sort) pair and shared process-wide.
TCharMap GetLanguageCharMap(std::uint16_t languageId, std::uint16_t sortId);

// Navigation of a character map when range keys are built from the start
// of a string constant.
std::size_t GetCharMapPos(const TCharMap& map, std::uint8_t c);
// The character just before / after `c` in the map; `c` itself at the ends.
std::uint8_t GetPriorChar(const TCharMap& map, std::uint8_t c);
std::uint8_t GetNextChar(const TCharMap& map, std::uint8_t c);
bool EqualToFirstChar(const TCharMap& map, std::uint8_t c);
bool EqualToLastChar(const TCharMap& map, std::uint8_t c);

}  // namespace horvane::engine
