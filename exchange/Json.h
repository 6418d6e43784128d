// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A small JSON writer: enough for the tool's reports, with strings escaped
// so that any employee ID or time text comes out as valid JSON. Its text is
// UTF-8 in and out; text read from a document is converted before it comes
// here (engine/TextCodec.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace horvane::exchange {

// `text` (UTF-8) as a JSON string literal, quotes included; control
// characters are escaped, everything else is copied as it is.
std::string JsonString(std::string_view text);

// Builds one JSON value in order: objects and arrays are opened and closed,
// keys and values appended; commas are placed automatically.
class TJsonWriter {
 public:
  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray();
  TJsonWriter& EndArray();
  TJsonWriter& Key(std::string_view key);
  TJsonWriter& String(std::string_view value);
  TJsonWriter& Int(std::int64_t value);
  TJsonWriter& Bool(bool value);
  TJsonWriter& Null();

  const std::string& Text() const { return out_; }
  // The text written so far, handed over and forgotten, so that a long
  // value can go out in pieces; what follows continues it correctly.
  std::string TakeText() { return std::exchange(out_, std::string()); }

 private:
  void BeforeValue();
  std::string out_;
  bool needComma_ = false;
  bool afterKey_ = false;
};

}  // namespace horvane::exchange
