// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/filter/FilterTokenizer.h"

#include <utility>

#include "engine/filter/ExpToken.h"
#include "engine/public/Collation.h"

namespace horvane::engine {

namespace {

// The range starts at 1, so a zero byte is not skipped as a blank; it starts no other token either
// and comes out as a one-character Other token.
bool IsBlank(unsigned char c) {
  return c >= 1 && c <= 32;
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Bytes 128 to 254 may start or continue a name; 255 is left out and so becomes a one-character
// Other token.
bool IsHighChar(unsigned char c) {
  return c >= 128 && c <= 254;
}
bool IsSymbolStart(unsigned char c) {
  return IsLetter(c) || c == '_' || IsHighChar(c);
}
// Digits and '!', '$', '@' may continue a name but not start one, so "a$1" is one symbol while
// "$a" gives an Other "$" followed by the symbol "a".
bool IsSymbolChar(unsigned char c) {
  return IsSymbolStart(c) || IsDigit(c) || c == '!' || c == '$' || c == '@';
}

std::string InContext() {
  return std::string(" in ") + kFilterContext;
}

}  // namespace

bool TFilterToken::Is(const char* other) const {
  return Kind == TTokenKind::Other && Text == other;
}

bool TFilterToken::IsKeyword(const char* keyword) const {
  return Kind == TTokenKind::Symbol && SameNameIgnoringCase(Text, keyword);
}

void TFilterTokenizer::SetExpression(std::string text) {
  text_ = std::move(text);
  pos_ = 0;
}

void TFilterTokenizer::SkipBlanksAndComments() {
  for (;;) {
    while (pos_ < text_.size() && IsBlank(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    // The length check lets a lone '/' at the very end fall through to NextToken as an ordinary
    // operator.
    if (pos_ + 1 < text_.size() && text_[pos_] == '/' && text_[pos_ + 1] == '*') {
      const std::size_t end = text_.find("*/", pos_ + 2);
      if (end == std::string::npos) {
        RaiseFilterDetail("Missing ending comment slash and asterisk" + InContext());
      }
      pos_ = end + 2;
      continue;
    }
    return;
  }
}

TFilterToken TFilterTokenizer::NextToken() {
  SkipBlanksAndComments();
  TFilterToken token;
  // The position is taken after blanks and comments are skipped, so it points at the token itself;
  // at the end of the text an End token with empty Text comes back on every further call.
  token.Position = pos_;
  if (pos_ >= text_.size()) return token;

  const unsigned char c = static_cast<unsigned char>(text_[pos_]);
  if (IsSymbolStart(c)) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsSymbolChar(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    token.Kind = TTokenKind::Symbol;
    token.Text = text_.substr(start, pos_ - start);
    return token;
  }
  if (c == '[') return ReadBracketed();
  if (c == '\'') return ReadQuoted('\'', TTokenKind::String, "Missing single quote after '");
  if (c == '"') return ReadQuoted('"', TTokenKind::DoubleString, "Missing double quote after '");
  // Only '#' directly followed by a digit is a character constant; a bare '#' becomes an Other
  // token.
  if (c == '#' && pos_ + 1 < text_.size() && IsDigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
    return ReadCharacter();
  }
  // A leading '.' starts a number only when a digit follows, so ".5" is a Real while the '.' in
  // "a.b" stays an Other token.
  if (IsDigit(c) || (c == '.' && pos_ + 1 < text_.size() &&
                     IsDigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
    return ReadNumber();
  }

  token.Kind = TTokenKind::Other;
  static const char* const kPairs[] = {"<>", "<=", ">=", "||"};
  // Pairs are tried before single characters so "<=" is not split; near the end of the text
  // compare sees fewer than two characters and no pair matches.
  for (const char* pair : kPairs) {
    if (text_.compare(pos_, 2, pair) == 0) {
      token.Text = pair;
      pos_ += 2;
      return token;
    }
  }
  token.Text = std::string(1, static_cast<char>(c));
  ++pos_;
  return token;
}

// A doubled quote of the same kind gives one quote character, so 'it''s' reads as it's; the other
// quote kind is kept as it is. The error for a missing closing quote shows the text gathered so
// far.
TFilterToken TFilterTokenizer::ReadQuoted(char quote, TTokenKind kind, const char* missingText) {
  TFilterToken token;
  token.Kind = kind;
  token.Position = pos_;
  ++pos_;
  for (;;) {
    if (pos_ >= text_.size()) {
      RaiseFilterDetail(std::string(missingText) + token.Text + "'" + InContext());
    }
    const char c = text_[pos_];
    if (c == quote) {
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == quote) {
        token.Text += quote;
        pos_ += 2;
        continue;
      }
      ++pos_;
      return token;
    }
    token.Text += c;
    ++pos_;
  }
}

TFilterToken TFilterTokenizer::ReadBracketed() {
  TFilterToken token;
  token.Kind = TTokenKind::Name;
  token.Position = pos_;
  // The first ']' always ends the name, since brackets have no escape; inside, a doubled ' or " is
  // reduced to one, so [a''b] gives the name a'b.
  const std::size_t end = text_.find(']', pos_ + 1);
  if (end == std::string::npos) {
    RaiseFilterDetail("Missing right bracket after '" + text_.substr(pos_ + 1) + "'" + InContext());
  }
  const std::string raw = text_.substr(pos_ + 1, end - pos_ - 1);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    token.Text += raw[i];
    if ((raw[i] == '\'' || raw[i] == '"') && i + 1 < raw.size() && raw[i + 1] == raw[i]) ++i;
  }
  pos_ = end + 1;
  return token;
}

// No sign is read here, so a leading minus stays a separate Other token; "1." is accepted as the
// Real "1." with no fractional digits.
TFilterToken TFilterTokenizer::ReadNumber() {
  TFilterToken token;
  token.Kind = TTokenKind::Integer;
  token.Position = pos_;
  const std::size_t start = pos_;
  auto digits = [&] {
    while (pos_ < text_.size() && IsDigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  };
  digits();
  if (pos_ < text_.size() && text_[pos_] == '.') {
    token.Kind = TTokenKind::Real;
    ++pos_;
    digits();
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    token.Kind = TTokenKind::Real;
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    const std::size_t exponentStart = pos_;
    digits();
    // An exponent mark needs at least one digit after the optional sign, so "1e" and "1e+" raise.
    if (pos_ == exponentStart) {
      RaiseFilterDetail("Constant '" + text_.substr(start, pos_ - start) +
                        "' is not a valid number" + InContext());
    }
  }
  token.Text = text_.substr(start, pos_ - start);
  return token;
}

TFilterToken TFilterTokenizer::ReadCharacter() {
  TFilterToken token;
  token.Kind = TTokenKind::Character;
  token.Position = pos_;
  ++pos_;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && IsDigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  // Leading zeros are harmless; anything beyond three significant digits is
  // out of range however long it is, so the value never overflows.
  std::size_t first = start;
  while (first + 1 < pos_ && text_[first] == '0') ++first;
  // 256 is out of range on purpose, so more than three significant digits raise without being
  // converted; "#0065" skips the zeros and gives 65, and "#000" keeps the last zero and gives 0.
  int code = 256;
  if (pos_ - first <= 3) code = std::stoi(text_.substr(first, pos_ - first));
  if (code > 255) {
    RaiseFilterDetail("Character constants (#) must be within the range of 0 to 255" + InContext());
  }
  token.Text = std::string(1, static_cast<char>(code));
  return token;
}

}  // namespace horvane::engine
