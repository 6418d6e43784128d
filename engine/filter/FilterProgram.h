// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The executable form of a filter (TFilterProgram), built once from the
// verified and normalised expression tree and then run for every record.
//
// Building (BuildNextFilterExpression) evaluates constant subexpressions
// once and stores their results; turns an equality or inequality between
// a string field and a string constant into a compare node (enCOMPARE)
// when the filter is case-insensitive or the constant ends with "*" (a
// prefix comparison unless partial comparison is switched off); and turns
// a LIKE whose pattern is a plain prefix followed by one trailing "%" into
// the same prefix comparison.
//
// Running a program over a record allocates nothing: nodes live in one
// vector, values are small structs pointing into the record or into the
// node's own buffers, and a comparison of a string field with a constant
// compares the record's bytes with the prepared constant directly.
//
// Comparison rules:
//  - "=": one side null gives false, both null true; "<>" the opposite.
//  - Strings compare byte for byte up to and including the terminating
//    zero (the table's collation for a non-zero language ID); compare
//    nodes may fold case and stop after a prefix length.
//  - Ordering of strings counts null as the empty text; for other types
//    one null side gives false.
//  - LIKE: "%" any run, "_" any one character, other characters equal
//    ignoring case and accents; a null operand gives false.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/filter/ExpToken.h"
#include "engine/filter/FilterVerify.h"

namespace horvane::engine {

// One value during evaluation.
struct TFilterValue {
  std::uint8_t Type = 0;  // engine type code; 0 for the untyped null
  bool IsNull = true;
  std::int64_t Int = 0;               // integral numbers, booleans, dates, times
  double Float = 0;                   // etFloat and the other non-integral numbers, timestamps
  const std::uint8_t* Str = nullptr;  // text bytes (no terminator needed)
  std::uint32_t Len = 0;
};

struct TFilterBuildOptions {
  bool CaseInsensitive = false;
  bool NoPartialCompare = false;
};

class TFilterProgram {
 public:
  // Builds from a tree that VerifyFilter and NormalizeFilter have seen.
  void Build(const TExpToken& root, const TFilterTable& table, TFilterBuildOptions options);

  // Whether `record` (a full record in the table's layout) passes.
  bool Matches(const std::uint8_t* record);

  // Evaluates the whole expression for a record (EvaluateExpressionToken).
  TFilterValue EvaluateExpressionToken(const std::uint8_t* record);

  // The root after building, for inspection by tests and the optimiser:
  // its node class (enCOMPARE for a compare node), operator, flags.
  TExpNodeClass RootNodeClass() const;
  TExpOperator RootOperator() const;
  bool RootCaseInsensitive() const;
  int RootPartialLength() const;
  // True when the whole filter folded to one constant.
  bool IsConstant() const;

  // An equality of a string field with a text constant that every passing
  // record must satisfy: the root itself (Root true) or one operand of an
  // AND chain at the root. An index on the field can list the records that
  // may pass, which are then evaluated as usual.
  struct TIndexableEquality {
    int FieldNo = 0;
    std::string Constant;  // upper-cased already when CaseInsensitive
    bool ConstantIsNull = false;
    bool CaseInsensitive = false;
    std::uint32_t PartialLength = 0;
    bool Root = false;
  };
  std::vector<TIndexableEquality> IndexableEqualities() const;

 private:
  enum class TKind : std::uint8_t {
    Constant,
    Field,
    StringFieldCompare,  // string field against a prepared constant
    Compare,
    And,
    Or,
    Not,
    IsNull,
    NotNull,
    Like,
    Between,
    In,
    Negate,
    Arithmetic,
    Function
  };

  struct TNode {
    TKind Kind = TKind::Constant;
    TExpNodeClass NodeClass = enNULL;
    TExpOperator Operator = eoNOTDEFINED;
    bool Negated = false;  // NOT LIKE, NOT BETWEEN, NOT IN
    std::uint8_t Type = 0;
    int Left = -1;
    int Right = -1;
    std::vector<int> Args;
    // Field access.
    int FieldNo = 0;
    std::uint16_t Offset = 0;
    std::uint8_t PhysicalSize = 0;
    bool AutoInc = false;
    // Compare nodes.
    bool CaseInsensitive = false;
    std::uint32_t PartialLength = 0;
    // Constants (and the constant of a StringFieldCompare); Bytes holds
    // their text. Functions reuse Bytes as scratch space.
    TFilterValue Value;
    std::string Bytes;
  };

  int BuildNode(const TExpToken& token);
  int AddConstant(TFilterValue value, const std::string& bytes);
  int FoldConstant(const TExpToken& token);
  int BuildComparison(const TExpToken& token);
  int BuildLike(const TExpToken& token);
  // The value of a constant subexpression (text in `bytes`).
  TFilterValue FoldToValue(const TExpToken& token, std::string& bytes);
  // A node comparing a string field with a prepared text constant.
  int MakeStringCompare(const TFilterField& field, TExpOperator op, std::string constant,
                        bool constantIsNull, bool caseInsensitive, std::uint32_t partialLength);

  void Evaluate(int index, const std::uint8_t* record, TFilterValue& out);
  bool EvaluateBoolean(int index, const std::uint8_t* record);
  bool EvaluateStringFieldCompare(const TNode& node, const std::uint8_t* record) const;
  void ReadField(const TNode& node, const std::uint8_t* record, TFilterValue& out) const;
  void EvaluateArithmetic(TNode& node, const std::uint8_t* record, TFilterValue& out);
  void EvaluateFunction(TNode& node, const std::uint8_t* record, TFilterValue& out);

 public:
  // Applies one comparison operator to two values (EvaluateCompare).
  static bool EvaluateCompare(TExpOperator op, const TFilterValue& a, const TFilterValue& b,
                              bool caseInsensitive, std::uint32_t partialLength,
                              std::uint16_t languageId, std::uint16_t sortId);
  // Matches a text against a LIKE pattern.
  static bool LikeString(const std::uint8_t* text, std::uint32_t textLength,
                         const std::uint8_t* pattern, std::uint32_t patternLength,
                         std::uint16_t languageId, std::uint16_t sortId);

 private:
  std::vector<TNode> nodes_;
  int root_ = -1;
  std::uint16_t languageId_ = 0;
  std::uint16_t sortId_ = 0;
  TFilterBuildOptions options_;
  const TFilterTable* table_ = nullptr;
  bool folding_ = false;
};

}  // namespace horvane::engine
