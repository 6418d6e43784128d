// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Splits filter text into tokens.
//
// Blanks are the characters 1..32; comments run from "/*" to "*/". Names in
// square brackets and both kinds of quoted strings reduce doubled quote
// characters to one. "#" and digits give a one-character string. The
// two-character operators "<>", "<=", ">=" and "||" come out as one token;
// every other character that starts no token is a token of its own.
//
// Malformed tokens raise EFilterDetail with the detail text of the filter
// error.

#include <cstddef>
#include <cstdint>
#include <string>

namespace horvane::engine {

enum class TTokenKind : std::uint8_t {
  End,
  Symbol,        // a name or keyword
  Name,          // "[...]"
  String,        // '...'
  DoubleString,  // "..."
  Character,     // #nn
  Integer,
  Real,
  Other  // operator or punctuation
};

struct TFilterToken {
  TTokenKind Kind = TTokenKind::End;
  // The token's value: the text without quotes or brackets, the character
  // of a character constant, the digits of a number, or the operator.
  std::string Text;
  std::size_t Position = 0;

  bool Is(const char* other) const;  // an Other token with this text
  // A symbol equal to the keyword, ignoring case.
  bool IsKeyword(const char* keyword) const;
};

class TFilterTokenizer {
 public:
  void SetExpression(std::string text);
  const std::string& Expression() const { return text_; }

  // Reads the next token and advances past it.
  TFilterToken NextToken();

  // Where the next token starts, for lookahead that may be undone.
  std::size_t Position() const { return pos_; }
  void SetPosition(std::size_t pos) { pos_ = pos; }

 private:
  void SkipBlanksAndComments();
  TFilterToken ReadQuoted(char quote, TTokenKind kind, const char* missingText);
  TFilterToken ReadBracketed();
  TFilterToken ReadNumber();
  TFilterToken ReadCharacter();

  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace horvane::engine
