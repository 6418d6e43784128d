// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TExpressionParser: filter text to expression tree.
//
// Precedence, lowest first: OR; AND; NOT; comparisons and the extended
// predicates ([NOT] LIKE, [NOT] BETWEEN .. AND .., [NOT] IN (..),
// IS [NOT] NULL); + - ||; * /; unary + -; primaries. Two-operand levels are
// left-associative.
//
// Parsing reads one complete expression and stops: whatever follows it is
// never examined, not even when it would not form a valid token. This is
// what lets a filter built from an ID with a stray quote in it still work on
// the part before the quote.
//
// Functions are recognised by name; UPPER, LOWER, LENGTH, TRIM (of blanks),
// ABS, COALESCE and IFNULL are evaluated, the other names of the query
// language are refused with a filter error that names them. Aggregates, "*"
// and "?" are refused as filters require.
//
// Errors raise EFilterDetail; nesting deeper than kMaxExpressionDepth is an
// error, never a stack overflow.

#include <cstddef>
#include <string>

#include "engine/filter/ExpToken.h"
#include "engine/filter/FilterTokenizer.h"

namespace horvane::engine {

class TExpressionParser {
 public:
  void SetExpression(std::string text);
  // Reads the next token into the current one (raises on a malformed one).
  void NextToken();

  // Parses one expression from the current position. With no expression in
  // the text: "filter expression is empty". Aggregates, "*" and
  // parameters belong to the query language, which this parser does not
  // serve, so pmAllowExtPredicates is the only modifier there is.
  TExpTokenPtr ParseExpression1(TParseModifiers modifiers);

 private:
  // Advances after a complete operand: a token that cannot be read ends
  // the expression instead of failing it.
  void NextTokenAfterOperand();
  // The token after the current one, without consuming anything; an End
  // token when it cannot be read.
  TFilterToken PeekToken();

  TExpTokenPtr ParseOr();
  TExpTokenPtr ParseAnd();
  TExpTokenPtr ParseNot();
  TExpTokenPtr ParseComparison();
  TExpTokenPtr ParseAdditive();
  TExpTokenPtr ParseMultiplicative();
  TExpTokenPtr ParseSign();
  TExpTokenPtr ParsePrimary();
  TExpTokenPtr ParseSymbol();
  TExpTokenPtr ParseFieldReference(std::string name);
  TExpTokenPtr ParseFunction(const std::string& name, TExpOperator op);
  TExpTokenPtr ParseNumber();
  TExpTokenPtr ParseCurrentClock(const std::string& keyword);
  TExpTokenPtr ParseInList(TExpTokenPtr left, bool negated);
  void ExpectRightParenthesis();

  [[noreturn]] void RaiseUnexpected() const;

  struct TNestingGuard {
    explicit TNestingGuard(TExpressionParser& parser);
    ~TNestingGuard();
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;
    TExpressionParser& Parser;
  };

  TFilterTokenizer tokenizer_;
  TFilterToken token_;
  TParseModifiers modifiers_ = pmAllowExtPredicates;
  int nesting_ = 0;
};

}  // namespace horvane::engine
