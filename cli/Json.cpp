/*
 * Builds JSON text. JsonString turns bytes into a quoted JSON string, escaping control characters
 * and passing UTF-8 sequences through unchanged. TJsonWriter appends keys and values to one
 * growing string, and its needComma_ and afterKey_ flags decide where commas go. The caller must
 * keep the structure itself: each Key is followed by one value, and each Begin is matched by its
 * End, because nothing checks this.
 */
#include "cli/Json.h"

#include <cstdio>

namespace horvane::cli {
namespace {

// The code points of bytes 0x80..0x9F in Windows-1252; 0 where it has none.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Only code points below 0x10000 reach this function, so three bytes always suffice.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Length of the valid UTF-8 sequence at `i`, or 0 when there is none.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte sets the length: 0xC2..0xDF gives two bytes and 0xF0..0xF4 gives four. A byte
  // below 0xC2 starts no sequence.
  std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80) {
      if (const std::size_t n = Utf8Length(text, i)) {
        out.append(text.substr(i, n));
        i += n - 1;
      } else {
        // A byte that starts no sequence becomes one character. Below 0xA0 it goes through the
        // table, where a zero turns into U+FFFD. From 0xA0 up it is that code point, so a lone
        // 0xE9 is written as two bytes.
        const char32_t cp = b < 0xA0 ? kCp1252High[b - 0x80] : b;
        AppendUtf8(out, cp ? cp : 0xFFFD);
      }
      continue;
    }
    switch (b) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", b);
          out += buf;
        } else {
          out += static_cast<char>(b);
        }
    }
  }
  out += '"';
  return out;
}

// Adds the separating comma except directly after a key, then marks that the next sibling will
// need one.
void TJsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
  } else if (needComma_) {
    out_ += ',';
  }
  needComma_ = true;
}

TJsonWriter& TJsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  needComma_ = false;
  return *this;
}

TJsonWriter& TJsonWriter::EndObject() {
  out_ += '}';
  needComma_ = true;
  return *this;
}

TJsonWriter& TJsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  needComma_ = false;
  return *this;
}

TJsonWriter& TJsonWriter::EndArray() {
  out_ += ']';
  needComma_ = true;
  return *this;
}

// For example, BeginObject, Key("a"), Int(1), Key("b") gives {"a":1,"b": because Int left
// needComma_ set.
TJsonWriter& TJsonWriter::Key(std::string_view key) {
  if (needComma_) out_ += ',';
  out_ += JsonString(key);
  out_ += ':';
  afterKey_ = true;
  needComma_ = false;
  return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view value) {
  BeforeValue();
  out_ += JsonString(value);
  return *this;
}

TJsonWriter& TJsonWriter::Int(std::int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
  return *this;
}

TJsonWriter& TJsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

TJsonWriter& TJsonWriter::Null() {
  BeforeValue();
  out_ += "null";
  return *this;
}

}  // namespace horvane::cli
