// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The one crossing between the engine's text and text from outside.
//
// Everything the engine stores is Windows-1252, one byte a character: the
// collation upper-cases and orders those bytes, so they are part of the
// document format. Text from outside (CSV files, JSON, the window's
// strings) is UTF-8. Text goes from one to the other only through these two
// calls, so that a character either arrives as itself or is refused: never
// replaced, never guessed.
//
// Windows-1252 leaves five bytes without a character: 0x81, 0x8D, 0x8F,
// 0x90 and 0x9D. They stand for the C1 control characters of the same
// number (U+0081, U+008D, U+008F, U+0090, U+009D), both ways. Every byte
// value therefore has a character of its own, so whatever a document holds,
// even a damaged or foreign one, can always be shown, and shown text goes
// back in as the very bytes it came from.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace horvane::engine {

// Windows-1252 text as UTF-8. Never fails; a zero byte becomes U+0000.
std::string Windows1252ToUtf8(std::string_view text);

// Why a UTF-8 text cannot become Windows-1252: the first character that
// cannot, or the first byte that does not start valid UTF-8.
struct TTextRefusal {
  // Where it begins in the UTF-8 text: byte offset, and the character's
  // place counted from 1.
  std::size_t Offset = 0;
  std::size_t Position = 1;
  // The refused character; empty when the bytes are not valid UTF-8.
  std::optional<char32_t> Character;
  // The first byte that is not valid UTF-8, when Character is empty.
  unsigned char Byte = 0;

  // One sentence for a user, naming the character (shown itself, with its
  // code point) or the byte: 'the character "✓" (U+2713) is not in the
  // Windows-1252 character set' or 'the byte 0xE9 is not valid UTF-8'.
  std::string Message() const;
};

// Converts UTF-8 text to Windows-1252 into `out`. Strict: overlong forms,
// surrogates, code points above U+10FFFF and cut sequences are not UTF-8.
// Answers the refusal of the first character that cannot be converted, in
// which case `out` holds the text before it; nothing when all went.
std::optional<TTextRefusal> Utf8ToWindows1252(std::string_view utf8, std::string& out);

}  // namespace horvane::engine
