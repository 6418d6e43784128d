// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/filter/ExpressionParser.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/filter/FilterValue.h"
#include "engine/storage/FieldValue.h"

namespace horvane::engine {

namespace {

// Parses filter text into a TExpToken tree by recursive descent, one method per precedence level:
// OR, AND, NOT, comparisons and extended predicates, addition, multiplication, signs, then
// primaries. The parser holds one current token taken from the tokenizer by NextToken, and
// PeekToken looks one token ahead and puts the position back. TNestingGuard counts the recursion
// that parentheses, NOT, signs, IN lists and function arguments can drive, so deeply nested input
// raises a filter detail instead of exhausting the stack. Each failure raises EFilterDetail with a
// message ending in the filter context.
std::string InContext() {
  return std::string(" in ") + kFilterContext;
}

// A function name with its operator; an unsupported name raises only when it is written as a call.
struct TFunctionName {
  const char* Name;
  TExpOperator Operator;
  bool Supported;
};

// Every function name of the query language. The supported ones take their
// arguments in parentheses separated by commas.
const TFunctionName kFunctions[] = {{"UPPER", eoUPPER, true},
                                    {"LOWER", eoLOWER, true},
                                    {"LENGTH", eoLENGTH, true},
                                    {"TRIM", eoTRIMBOTH, true},
                                    {"ABS", eoABS, true},
                                    {"COALESCE", eoCOALESCE, true},
                                    {"IFNULL", eoIFNULL, true},
                                    {"SUBSTRING", eoSUBSTRING, false},
                                    {"POS", eoPOS, false},
                                    {"OCCURS", eoOCCURS, false},
                                    {"REPLACE", eoREPLACE, false},
                                    {"EXTRACT", eoEXTRACTYEAR, false},
                                    {"CAST", eoCAST, false},
                                    {"IF", eoIF, false},
                                    {"ROUND", eoROUND, false},
                                    {"TEXTSEARCH", eoTEXTSEARCH, false},
                                    {"TEXTOCCURS", eoTEXTOCCURS, false},
                                    {"LASTAUTOINC", eoLASTAUTOINC, false},
                                    {"IDENT_CURRENT", eoIDENTCURRENT, false}};

// Aggregates are refused only when followed by "("; written alone such a word is read as a field
// name.
const char* const kAggregates[] = {"SUM", "RUNSUM", "AVG", "MIN", "MAX", "COUNT"};

// Words that stand between operands and can never start one.
const char* const kOperatorWords[] = {"AND", "OR", "LIKE", "BETWEEN", "IN", "IS"};

}  // namespace

// The count rises on each guarded entry and the destructor lowers it again, also while an error
// unwinds, so it measures only the current nesting.
TExpressionParser::TNestingGuard::TNestingGuard(TExpressionParser& parser) : Parser(parser) {
  if (++Parser.nesting_ > kMaxExpressionDepth) {
    RaiseFilterDetail("Expression is nested too deeply" + InContext());
  }
}

TExpressionParser::TNestingGuard::~TNestingGuard() {
  --Parser.nesting_;
}

void TExpressionParser::SetExpression(std::string text) {
  tokenizer_.SetExpression(std::move(text));
  // Clearing the current token and the nesting makes the parser reusable for a new text.
  token_ = TFilterToken{};
  nesting_ = 0;
}

void TExpressionParser::NextToken() {
  token_ = tokenizer_.NextToken();
}

void TExpressionParser::NextTokenAfterOperand() {
  // After an operand a token that fails to lex does not raise here: a default token placed at the
  // end of the text takes its place and the tokenizer is moved there, so the loops of every level
  // stop at this operand.
  try {
    token_ = tokenizer_.NextToken();
  } catch (const EFilterDetail&) {
    token_ = TFilterToken{};
    token_.Position = tokenizer_.Expression().size();
    tokenizer_.SetPosition(tokenizer_.Expression().size());
  }
}

TFilterToken TExpressionParser::PeekToken() {
  const std::size_t saved = tokenizer_.Position();
  TFilterToken next;
  // Lexing errors during lookahead yield a default token, so peeking never raises; the position is
  // restored either way.
  try {
    next = tokenizer_.NextToken();
  } catch (const EFilterDetail&) {
    next = TFilterToken{};
  }
  tokenizer_.SetPosition(saved);
  return next;
}

void TExpressionParser::RaiseUnexpected() const {
  RaiseFilterDetail("Unknown or unexpected symbol '" + token_.Text + "' found" + InContext());
}

void TExpressionParser::ExpectRightParenthesis() {
  if (!token_.Is(")")) {
    RaiseFilterDetail("Right parentheses expected, instead found '" + token_.Text + "'" +
                      InContext());
  }
}

TExpTokenPtr TExpressionParser::ParseExpression1(TParseModifiers modifiers) {
  modifiers_ = modifiers;
  // Nesting is reset for each parse; the first token is read here because every level expects the
  // current token to be its own first one.
  nesting_ = 0;
  NextToken();
  if (token_.Kind == TTokenKind::End) {
    RaiseFilterDetail(std::string(kFilterContext) + " is empty");
  }
  return ParseOr();
}

TExpTokenPtr TExpressionParser::ParseOr() {
  // Guarded because parentheses and function arguments re-enter here, so each level of them costs
  // one unit of nesting.
  TNestingGuard guard(*this);
  TExpTokenPtr left = ParseAnd();
  while (token_.IsKeyword("OR")) {
    std::string text = token_.Text;
    NextToken();
    // Left-associative: a OR b OR c builds (a OR b) OR c, and AND binds tighter because each
    // operand comes from ParseAnd.
    left = MakeBinaryNode(enBINARY, eoOR, std::move(text), std::move(left), ParseAnd());
  }
  return left;
}

TExpTokenPtr TExpressionParser::ParseAnd() {
  TExpTokenPtr left = ParseNot();
  while (token_.IsKeyword("AND")) {
    std::string text = token_.Text;
    NextToken();
    left = MakeBinaryNode(enBINARY, eoAND, std::move(text), std::move(left), ParseNot());
  }
  return left;
}

TExpTokenPtr TExpressionParser::ParseNot() {
  // Only an actual NOT is guarded; NOT NOT x recurses once per NOT.
  if (!token_.IsKeyword("NOT")) return ParseComparison();
  TNestingGuard guard(*this);
  std::string text = token_.Text;
  NextToken();
  return MakeUnaryNode(eoNOT, std::move(text), ParseNot());
}

TExpTokenPtr TExpressionParser::ParseComparison() {
  static const std::pair<const char*, TExpOperator> kComparisons[] = {
      {"=", eoEQ}, {"<>", eoNE}, {"<", eoLT}, {"<=", eoLE}, {">", eoGT}, {">=", eoGE}};
  // Without pmAllowExtPredicates only the six comparison symbols are accepted.
  const bool extended = (modifiers_ & pmAllowExtPredicates) != 0;

  TExpTokenPtr left = ParseAdditive();
  // The loop lets predicates chain left to right: a = b = c compares (a = b) with c.
  for (;;) {
    TExpOperator op = eoNOTDEFINED;
    for (const auto& [symbol, comparison] : kComparisons) {
      if (token_.Is(symbol)) op = comparison;
    }
    if (op != eoNOTDEFINED) {
      std::string text = token_.Text;
      NextToken();
      left = MakeBinaryNode(enBINARY, op, std::move(text), std::move(left), ParseAdditive());
      continue;
    }
    if (!extended) return left;

    bool negated = false;
    if (token_.IsKeyword("NOT")) {
      // A NOT not followed by LIKE, BETWEEN or IN is left to the caller without being consumed.
      const TFilterToken next = PeekToken();
      if (!next.IsKeyword("LIKE") && !next.IsKeyword("BETWEEN") && !next.IsKeyword("IN")) {
        return left;
      }
      negated = true;
      NextToken();
    }
    if (token_.IsKeyword("LIKE")) {
      NextToken();
      left = MakeBinaryNode(enEXTBINARY, negated ? eoNOTLIKE : eoLIKE,
                            negated ? "NOT LIKE" : "LIKE", std::move(left), ParseAdditive());
    } else if (token_.IsKeyword("BETWEEN")) {
      NextToken();
      // Bounds are parsed at additive level so the AND between them is not taken as logical AND: x
      // BETWEEN 1 AND 5 AND y gives BETWEEN(x, 1, 5) AND y. The tested value goes into Left, the
      // bounds into Args.
      TExpTokenPtr low = ParseAdditive();
      if (!token_.IsKeyword("AND")) RaiseUnexpected();
      NextToken();
      TExpTokenPtr high = ParseAdditive();
      auto node = std::make_unique<TExpToken>();
      node->NodeClass = enEXTBINARY;
      node->Operator = negated ? eoNOTBETWEEN : eoBETWEEN;
      node->Text = negated ? "NOT BETWEEN" : "BETWEEN";
      node->Left = std::move(left);
      node->Args.push_back(std::move(low));
      node->Args.push_back(std::move(high));
      node->UpdateDepth();
      left = std::move(node);
    } else if (token_.IsKeyword("IN")) {
      left = ParseInList(std::move(left), negated);
    } else if (!negated && token_.IsKeyword("IS")) {
      NextToken();
      bool notNull = false;
      if (token_.IsKeyword("NOT")) {
        notNull = true;
        NextToken();
      }
      if (!token_.IsKeyword("NULL")) RaiseUnexpected();
      NextTokenAfterOperand();
      // IS NULL is built as a unary node and then marked enEXTBINARY; NextTokenAfterOperand is
      // used because NULL ends an operand.
      auto node = MakeUnaryNode(notNull ? eoNOTBLANK : eoISBLANK,
                                notNull ? "IS NOT NULL" : "IS NULL", std::move(left));
      node->NodeClass = enEXTBINARY;
      left = std::move(node);
    } else {
      return left;
    }
  }
}

TExpTokenPtr TExpressionParser::ParseInList(TExpTokenPtr left, bool negated) {
  NextToken();
  if (!token_.Is("(")) RaiseUnexpected();
  auto node = std::make_unique<TExpToken>();
  node->NodeClass = enEXTBINARY;
  node->Operator = negated ? eoNOTIN : eoIN;
  node->Text = negated ? "NOT IN" : "IN";
  node->Left = std::move(left);
  {
    // Items are additive expressions, so a comparison inside the list ends it and the parenthesis
    // check raises; IN (1, 2+3) holds two items.
    TNestingGuard guard(*this);
    NextToken();
    node->Args.push_back(ParseAdditive());
    while (token_.Is(",")) {
      NextToken();
      node->Args.push_back(ParseAdditive());
    }
  }
  ExpectRightParenthesis();
  NextTokenAfterOperand();
  node->UpdateDepth();
  return node;
}

TExpTokenPtr TExpressionParser::ParseAdditive() {
  TExpTokenPtr left = ParseMultiplicative();
  for (;;) {
    TExpOperator op = eoNOTDEFINED;
    // "||" builds the same eoADD node as "+", keeping its own text for messages.
    if (token_.Is("+") || token_.Is("||")) op = eoADD;
    if (token_.Is("-")) op = eoSUB;
    if (op == eoNOTDEFINED) return left;
    std::string text = token_.Text;
    NextToken();
    left = MakeBinaryNode(enBINARY, op, std::move(text), std::move(left), ParseMultiplicative());
  }
}

TExpTokenPtr TExpressionParser::ParseMultiplicative() {
  TExpTokenPtr left = ParseSign();
  for (;;) {
    TExpOperator op = eoNOTDEFINED;
    if (token_.Is("*")) op = eoMUL;
    if (token_.Is("/")) op = eoDIV;
    if (op == eoNOTDEFINED) return left;
    std::string text = token_.Text;
    NextToken();
    left = MakeBinaryNode(enBINARY, op, std::move(text), std::move(left), ParseSign());
  }
}

TExpTokenPtr TExpressionParser::ParseSign() {
  // Signs are unary nodes, so -5 parses as eoMINUS over the constant 5 and -(-x) nests two such
  // nodes.
  if (!token_.Is("+") && !token_.Is("-")) return ParsePrimary();
  TNestingGuard guard(*this);
  const TExpOperator op = token_.Is("-") ? eoMINUS : eoPLUS;
  std::string text = token_.Text;
  NextToken();
  return MakeUnaryNode(op, std::move(text), ParseSign());
}

TExpTokenPtr TExpressionParser::ParsePrimary() {
  switch (token_.Kind) {
    case TTokenKind::Symbol:
      return ParseSymbol();
    case TTokenKind::Name:
      // Name tokens go straight to a field reference, skipping the keyword and function checks
      // that Symbol tokens get.
      return ParseFieldReference(token_.Text);
    case TTokenKind::String:
    case TTokenKind::DoubleString:
    case TTokenKind::Character: {
      // A zero byte ends a text in the record encoding, so "#0" is the
      // empty text; the empty text is the null constant.
      const std::string text = token_.Text.substr(0, std::strlen(token_.Text.c_str()));
      // Text keeps the whole token, while Value holds the text up to its first zero byte plus a
      // terminating zero: '' gives Value {0} with IsNull set.
      auto node = MakeConstNode(etString, token_.Text);
      node->IsNull = text.empty();
      node->Value.assign(text.begin(), text.end());
      node->Value.push_back(0);
      NextTokenAfterOperand();
      return node;
    }
    case TTokenKind::Integer:
    case TTokenKind::Real:
      return ParseNumber();
    case TTokenKind::Other:
      // A parenthesised expression returns its inner tree; no node marks the parentheses.
      if (token_.Is("(")) {
        NextToken();
        TExpTokenPtr inner = ParseOr();
        ExpectRightParenthesis();
        NextTokenAfterOperand();
        return inner;
      }
      if (token_.Is("*")) {
        RaiseFilterDetail("* (all columns) symbol is not allowed" + InContext());
      }
      if (token_.Is("?")) RaiseFilterDetail("Parameters are not allowed" + InContext());
      RaiseUnexpected();
    case TTokenKind::End:
      break;
  }
  RaiseUnexpected();
}

TExpTokenPtr TExpressionParser::ParseSymbol() {
  if (token_.IsKeyword("TRUE") || token_.IsKeyword("FALSE")) {
    auto node = MakeConstNode(etBoolean, token_.Text);
    SetConstBoolean(*node, token_.IsKeyword("TRUE"));
    NextTokenAfterOperand();
    return node;
  }
  if (token_.IsKeyword("NULL")) {
    auto node = MakeConstNode(0, token_.Text);
    node->IsNull = true;
    NextTokenAfterOperand();
    return node;
  }
  for (const char* keyword : {"CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"}) {
    if (token_.IsKeyword(keyword)) return ParseCurrentClock(keyword);
  }
  // Operator words can never start an operand, so they are refused before they could be taken for
  // a field.
  for (const char* word : kOperatorWords) {
    if (token_.IsKeyword(word)) RaiseUnexpected();
  }
  // Function and aggregate names count only when followed by "("; otherwise the word is a field,
  // so a field named UPPER still works.
  const bool call = PeekToken().Is("(");
  if (call) {
    for (const char* aggregate : kAggregates) {
      if (token_.IsKeyword(aggregate)) {
        RaiseFilterDetail("Aggregate functions are not allowed" + InContext());
      }
    }
    for (const TFunctionName& function : kFunctions) {
      if (!token_.IsKeyword(function.Name)) continue;
      if (!function.Supported) {
        RaiseFilterDetail(std::string("The function ") + function.Name + " is not supported" +
                          InContext());
      }
      return ParseFunction(function.Name, function.Operator);
    }
  }
  return ParseFieldReference(token_.Text);
}

TExpTokenPtr TExpressionParser::ParseFieldReference(std::string name) {
  auto node = std::make_unique<TExpToken>();
  node->NodeClass = enFIELD;
  node->Operator = eoFIELD;
  NextTokenAfterOperand();
  // A qualified name names the table first; only the field part matters
  // for a filter, which always works on its own table.
  if (token_.Is(".")) {
    NextToken();
    if (token_.Kind != TTokenKind::Symbol && token_.Kind != TTokenKind::Name) RaiseUnexpected();
    name = token_.Text;
    NextTokenAfterOperand();
  }
  node->Text = name;
  node->FieldName = std::move(name);
  return node;
}

TExpTokenPtr TExpressionParser::ParseFunction(const std::string& name, TExpOperator op) {
  auto node = std::make_unique<TExpToken>();
  node->NodeClass = enFUNC;
  node->Operator = op;
  node->Text = name;
  NextToken();  // the "("
  {
    TNestingGuard guard(*this);
    NextToken();
    // Arguments are full expressions, so UPPER(a = b) parses; each comes from ParseOr and passes
    // its guard.
    node->Args.push_back(ParseOr());
    while (token_.Is(",")) {
      NextToken();
      node->Args.push_back(ParseOr());
    }
  }
  ExpectRightParenthesis();
  const std::size_t count = node->Args.size();
  // COALESCE needs at least one argument, IFNULL exactly two and every other function exactly one;
  // the check runs with ")" still current, so a wrong count raises before the token after the call
  // is read.
  const bool arityOk = op == eoCOALESCE ? count >= 1 : op == eoIFNULL ? count == 2 : count == 1;
  if (!arityOk) {
    RaiseFilterDetail("Wrong number of arguments for the function " + name + InContext());
  }
  NextTokenAfterOperand();
  node->UpdateDepth();
  return node;
}

TExpTokenPtr TExpressionParser::ParseNumber() {
  const std::string& text = token_.Text;
  if (token_.Kind == TTokenKind::Integer) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars fails for a value beyond int64, which then falls through to the real parse below,
    // so 9223372036854775808 becomes a FLOAT. Only the upper int32 bound is tested: 2147483647
    // stays an INTEGER, 2147483648 becomes a LARGEINT.
    if (error == std::errc() && end == text.data() + text.size()) {
      const bool small = value <= std::numeric_limits<std::int32_t>::max();
      auto node = MakeConstNode(small ? etInteger : etLargeInt, text);
      if (small) {
        SetConstInteger(*node, static_cast<std::int32_t>(value));
      } else {
        SetConstLargeInt(*node, value);
      }
      NextTokenAfterOperand();
      return node;
    }
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A real is refused when from_chars fails, leaves text unread, or gives an infinite or NaN
  // value.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    RaiseFilterDetail("Constant '" + text + "' is not a valid number" + InContext());
  }
  auto node = MakeConstNode(etFloat, text);
  SetConstFloat(*node, value);
  NextTokenAfterOperand();
  return node;
}

TExpTokenPtr TExpressionParser::ParseCurrentClock(const std::string& keyword) {
  TExpTokenPtr node;
  std::int32_t day = 0, milliseconds = 0;
  CurrentClock(day, milliseconds);
  if (keyword == "CURRENT_DATE") {
    node = MakeConstNode(etDate, token_.Text);
    SetConstInteger(*node, day);
  } else if (keyword == "CURRENT_TIME") {
    node = MakeConstNode(etTime, token_.Text);
    SetConstInteger(*node, milliseconds);
  } else {
    node = MakeConstNode(etTimeStamp, token_.Text);
    // The day count times kMillisecondsPerDay plus the milliseconds of the day, stored as a float:
    // day 3 at 500 ms gives 3 * kMillisecondsPerDay + 500.
    SetConstFloat(*node, static_cast<double>(day) * kMillisecondsPerDay + milliseconds);
  }
  NextTokenAfterOperand();
  // Empty parentheses after the keyword, as in CURRENT_DATE(), are accepted and skipped; anything
  // else between them raises.
  if (token_.Is("(")) {
    NextToken();
    ExpectRightParenthesis();
    NextTokenAfterOperand();
  }
  return node;
}

}  // namespace horvane::engine
