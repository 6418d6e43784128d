// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/Json.h"

#include <cstdio>

namespace horvane::exchange {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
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

// A value right after a key takes no comma; otherwise it takes one when a value came before it at
// this level.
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
  // The first member inside the new object must get no comma.
  needComma_ = false;
  return *this;
}

TJsonWriter& TJsonWriter::EndObject() {
  out_ += '}';
  // A sibling written after the closed object gets a comma.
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

// Key places its own comma and sets afterKey_, so that the value following it adds none.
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

}  // namespace horvane::exchange
