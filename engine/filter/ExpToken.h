// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The expression tree of filters (TExpToken) and its vocabulary.
//
// The parser builds this tree from filter text; verification resolves field
// names and gives every node its engine type; normalisation turns
// comparisons around; the executable form (FilterProgram.h) is then built
// from it. The enumerations keep their declared order because their
// ordinal values are part of the engine's vocabulary.
//
// Depth is bounded: every node knows the height of its subtree and no tree
// may grow beyond kMaxExpressionDepth, so that every recursive walk over a
// tree (verification, building, destruction) stays within a small stack.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace horvane::engine {

enum TExpNodeClass : std::uint8_t {
  enNULL,
  enUNARY,
  enBINARY,
  enCOMPARE,
  enFIELD,
  enCONST,
  enTUPLE,
  enCONTINUE,
  enUDF,
  enLIST,
  enFUNC,
  enLISTELEM,
  enEXTBINARY
};

enum TExpOperator : std::uint8_t {
  eoNOTDEFINED,
  eoISBLANK,
  eoNOTBLANK,
  eoEQ,
  eoNE,
  eoGT,
  eoLT,
  eoGE,
  eoLE,
  eoNOT,
  eoAND,
  eoOR,
  eoTUPLE,
  eoFIELD,
  eoCONST,
  eoMINUS,
  eoPLUS,
  eoADD,
  eoSUB,
  eoMUL,
  eoDIV,
  eoMOD,
  eoREM,
  eoSUM,
  eoRUNSUM,
  eoCOUNT,
  eoMIN,
  eoMAX,
  eoAVG,
  eoCONT,
  eoUDF,
  eoCONTINUE,
  eoLIKE,
  eoIN,
  eoSUBIN,
  eoLIST,
  eoUPPER,
  eoLOWER,
  eoFUNC,
  eoLISTELEM,
  eoASSIGN,
  eoBETWEEN,
  eoNOTBETWEEN,
  eoNOTLIKE,
  eoNOTIN,
  eoNOTSUBIN,
  eoSUBSTRING,
  eoREPLACE,
  eoPOS,
  eoOCCURS,
  eoTRIMLEADING,
  eoTRIMTRAILING,
  eoTRIMBOTH,
  eoLENGTH,
  eoCAST,
  eoEXTRACTYEAR,
  eoEXTRACTMONTH,
  eoEXTRACTWEEK,
  eoEXTRACTDAY,
  eoEXTRACTDAYOFWEEK,
  eoEXTRACTDAYOFYEAR,
  eoEXTRACTHOUR,
  eoEXTRACTMINUTE,
  eoEXTRACTSECOND,
  eoIF,
  eoCOALESCE,
  eoIFNULL,
  eoABS,
  eoROUND,
  eoTEXTSEARCH,
  eoTEXTOCCURS,
  eoLASTAUTOINC,
  eoIDENTCURRENT
};

enum TOptimizeLevel : std::uint8_t { olNone, olPartial, olFull };

// What a parse may contain beyond plain expressions: filters allow the
// extended predicates.
enum TParseModifier : std::uint8_t {
  pmAllowExtPredicates = 4,
};
using TParseModifiers = std::uint8_t;

// Deepest tree a filter may build, and deepest nesting of parentheses,
// NOT and signs the parser follows. Far beyond any hand-written filter,
// far below what would strain the stack.
inline constexpr int kMaxExpressionDepth = 256;

// A compilation failure below the level that knows the table: carries the
// detail text of the filter error (10051) that the caller raises.
class EFilterDetail : public std::runtime_error {
 public:
  explicit EFilterDetail(const std::string& detail) : std::runtime_error(detail) {}
};

// The context name that detail messages end with.
inline constexpr const char* kFilterContext = "filter expression";

[[noreturn]] void RaiseFilterDetail(const std::string& detail);

struct TExpToken {
  TExpNodeClass NodeClass = enNULL;
  TExpOperator Operator = eoNOTDEFINED;
  // Source text: operator symbol, constant or name, for messages.
  std::string Text;
  // Engine type code of the node's result; 0 while unknown and for the
  // untyped NULL constant.
  std::uint8_t DataType = 0;
  // Constants: the value in the record encoding of DataType (strings
  // zero-terminated).
  std::vector<std::uint8_t> Value;
  bool IsNull = false;
  // enFIELD: the name as written, then the 1-based field number.
  std::string FieldName;
  int FieldNo = 0;
  std::unique_ptr<TExpToken> Left;
  std::unique_ptr<TExpToken> Right;
  // Functions, IN lists and the bounds of BETWEEN.
  std::vector<std::unique_ptr<TExpToken>> Args;
  // enCOMPARE only.
  bool CaseInsensitive = false;
  int PartialLength = 0;
  TOptimizeLevel OptimizeLevel = olNone;
  std::int64_t EstimatedCount = 0;
  // Height of the subtree rooted here (a leaf is 1).
  int Depth = 1;

  // Recomputes Depth from the children; raises the nesting error when the
  // tree grows too deep.
  void UpdateDepth();
  bool IsStringConstant() const;
};

using TExpTokenPtr = std::unique_ptr<TExpToken>;

TExpTokenPtr MakeConstNode(std::uint8_t dataType, std::string text);
TExpTokenPtr MakeUnaryNode(TExpOperator op, std::string text, TExpTokenPtr operand);
TExpTokenPtr MakeBinaryNode(TExpNodeClass nodeClass, TExpOperator op, std::string text,
                            TExpTokenPtr left, TExpTokenPtr right);

// Name of an engine type in messages ("STRING", "INTEGER", ...).
std::string EngineTypeName(std::uint8_t dataType);

// True for eoEQ ... eoLE.
bool IsComparisonOperator(TExpOperator op);
// The operator that gives the same result with the operands exchanged.
TExpOperator MirrorOperator(TExpOperator op);

}  // namespace horvane::engine
