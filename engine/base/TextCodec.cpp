// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/TextCodec.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace horvane::engine {
namespace {

// The characters of bytes 0x80..0x9F. The five bytes Windows-1252 leaves
// undefined keep the C1 control of their own number (see the header).
constexpr std::array<char16_t, 32> kHighCharacters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

char32_t CharacterOf(std::uint8_t byte) {
  // Bytes outside 0x80..0x9F stand for the code point with the same number, for example 0x41 gives
  // U+0041. Bytes 0x80..0x9F index the table from 0, so 0x85 gives kHighCharacters[5].
  return byte >= 0x80 && byte < 0xA0 ? kHighCharacters[byte - 0x80u] : char32_t{byte};
}

// The byte of a character, or nothing when Windows-1252 has no such one.
std::optional<std::uint8_t> ByteOf(char32_t character) {
  // Below 0x80 and in 0xA0..0xFF the code point and the byte are the same number, so no lookup is
  // needed.
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<std::uint8_t>(character);
  }
  // Any other code point is found by a linear search of the 32 table entries. A C1 control code
  // point is accepted only where the table keeps it.
  for (std::size_t i = 0; i < kHighCharacters.size(); ++i) {
    if (kHighCharacters[i] == character) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

// Writes one to four UTF-8 bytes by range. Example: U+00E9 is below 0x800, so it gives
// 0xC0|(0xE9>>6)=0xC3 and then 0x80|0x29=0xA9. Surrogates and values past U+10FFFF are not
// checked, so the input is expected to be a valid code point.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

struct TDecoded {
  char32_t Character = 0;
  std::size_t Length = 0;  // 0: not valid UTF-8
};

// The character at `i`. The ranges of the second byte are the ones that
// leave out overlong forms, surrogates and code points past U+10FFFF.
TDecoded DecodeAt(std::string_view text, std::size_t i) {
  // byteAt reads relative to i with no bounds check. Offsets past 0 are read only after the length
  // check below.
  const auto byteAt = [&](std::size_t k) { return static_cast<std::uint8_t>(text[i + k]); };
  const std::uint8_t lead = byteAt(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  char32_t character = 0;
  // Overlong leads 0xC0 and 0xC1, leads 0xF5..0xFF and stray continuation bytes 0x80..0xBF all
  // fall to the last branch and are refused.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  // The whole sequence must lie inside the text. The caller guarantees i < size, so the
  // subtraction cannot wrap.
  if (text.size() - i < length) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const std::uint8_t next = byteAt(k);
    // Example: E0 80 80 would be an overlong form and is refused, because low is 0xA0 for lead E0.
    // ED A0 80 would be a surrogate and is refused, because high is 0x9F for lead ED.
    if (k == 1 ? next < low || next > high : (next & 0xC0) != 0x80) return {};
    character = (character << 6) | (next & 0x3Fu);
  }
  return {character, length};
}

bool IsControl(char32_t c) {
  // Covers C0 controls, DEL and the C1 range.
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  // Each input byte becomes one to three UTF-8 bytes, so the input size is a lower bound for the
  // output.
  out.reserve(text.size());
  // Casts to uint8_t first so that a signed char such as 0xE9 does not turn into a negative code
  // point.
  for (const char c : text) AppendUtf8(out, CharacterOf(static_cast<std::uint8_t>(c)));
  return out;
}

std::string TTextRefusal::Message() const {
  char code[32];
  // When no Character is set, the input was not valid UTF-8, so the offending byte is named
  // instead.
  if (!Character) {
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(Byte));
    return std::string("the byte ") + code + " is not valid UTF-8";
  }
  // %04X pads to four digits but allows more, so U+1F600 prints in full.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*Character));
  std::string shown;
  // A control character would disturb the message; its code point says it.
  if (!IsControl(*Character)) {
    shown.push_back('"');
    AppendUtf8(shown, *Character);
    shown.append("\" ");
  }
  return "the character " + shown + "(" + code + ") is not in the Windows-1252 character set";
}

// Stops at the first refusal, and out then holds only the bytes converted before it. Offset counts
// bytes, while Position counts characters from 1. Example: "a\xC3" ends after one byte, so it is
// refused with Offset 1, Position 2 and Byte 0xC3.
std::optional<TTextRefusal> Utf8ToWindows1252(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  // Position goes up once per decoded character, while i goes up by the length of that character.
  std::size_t position = 1;
  for (std::size_t i = 0; i < utf8.size(); ++position) {
    const TDecoded decoded = DecodeAt(utf8, i);
    TTextRefusal refusal;
    refusal.Offset = i;
    refusal.Position = position;
    if (decoded.Length == 0) {
      refusal.Byte = static_cast<std::uint8_t>(utf8[i]);
      return refusal;
    }
    const std::optional<std::uint8_t> byte = ByteOf(decoded.Character);
    if (!byte) {
      refusal.Character = decoded.Character;
      return refusal;
    }
    out += static_cast<char>(*byte);
    i += decoded.Length;
  }
  return std::nullopt;
}

}  // namespace horvane::engine
