// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/filter/FilterProgram.h"

#include <utility>

#include "engine/base/Bytes.h"
#include "engine/filter/FilterValue.h"

namespace horvane::engine {

// --- Building -------------------------------------------------------------

void TFilterProgram::Build(const TExpToken& root, const TFilterTable& table,
                           TFilterBuildOptions options) {
  nodes_.clear();
  // table_ is set only while BuildNode runs and is cleared afterwards, so only the build path may
  // read it.
  table_ = &table;
  languageId_ = table.LanguageID;
  sortId_ = table.SortID;
  options_ = options;
  root_ = BuildNode(root);
  table_ = nullptr;
}

int TFilterProgram::AddConstant(TFilterValue value, const std::string& bytes) {
  TNode node;
  node.Kind = TKind::Constant;
  node.NodeClass = enCONST;
  node.Operator = eoCONST;
  node.Type = value.Type;
  // Str is cleared because the node owns the text in Bytes, and Evaluate points Str into it on
  // each read.
  value.Str = nullptr;
  node.Value = value;
  node.Bytes = bytes;
  // Len counts only the stored bytes of Bytes.
  node.Value.Len = static_cast<std::uint32_t>(bytes.size());
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size()) - 1;
}

int TFilterProgram::FoldConstant(const TExpToken& token) {
  const std::size_t mark = nodes_.size();
  // The subtree is first built as ordinary nodes and then evaluated once to obtain the folded
  // value.
  const int index = BuildNode(token);
  if (nodes_[static_cast<std::size_t>(index)].Kind == TKind::Constant) return index;
  TFilterValue value;
  // A null record is passed, relying on a constant expression reading no field.
  Evaluate(index, nullptr, value);
  std::string bytes;
  if (CategoryOf(value.Type) == TValueCategory::String && !value.IsNull) {
    // The text is copied out before the resize, because the value may point into Bytes of a node
    // that is about to be dropped.
    bytes.assign(reinterpret_cast<const char*>(value.Str), value.Len);
  }
  // The temporary subtree is dropped, and the folded constant takes the first freed index.
  nodes_.resize(mark);
  return AddConstant(value, bytes);
}

int TFilterProgram::BuildNode(const TExpToken& token) {
  // folding_ keeps folding from nesting: inside a subtree being folded, constant parts are built
  // as ordinary nodes.
  if (token.NodeClass != enCONST && IsConstantExpression(token) && !folding_) {
    folding_ = true;
    const int index = FoldConstant(token);
    folding_ = false;
    return index;
  }
  TNode node;
  node.NodeClass = token.NodeClass;
  node.Operator = token.Operator;
  node.Type = token.DataType;

  switch (token.NodeClass) {
    case enCONST: {
      TFilterValue value;
      value.Type = token.DataType;
      value.IsNull = token.IsNull;
      std::string bytes;
      const std::uint8_t* raw = token.Value.data();
      if (!token.IsNull) {
        switch (CategoryOf(token.DataType)) {
          case TValueCategory::String:
            // The last byte of a string token's value is left out of Bytes.
            bytes.assign(token.Value.begin(), token.Value.end() - 1);
            break;
          case TValueCategory::Boolean:
            value.Int = LoadU16(raw);
            break;
          case TValueCategory::TimeStamp:
            value.Float = LoadDouble(raw);
            break;
          default:
            // etFloat is read as a double and etLargeInt as 64 bits; every other numeric type is
            // read as 32 bits.
            if (token.DataType == etFloat) {
              value.Float = LoadDouble(raw);
            } else if (token.DataType == etLargeInt) {
              value.Int = LoadI64(raw);
            } else {
              value.Int = LoadI32(raw);
            }
        }
      }
      return AddConstant(value, bytes);
    }
    case enFIELD: {
      // Type, offset and size come from the table's field, not from the token.
      const TFilterField& field = table_->Field(token.FieldNo);
      node.Kind = TKind::Field;
      node.Type = field.DataType;
      node.Offset = field.Offset;
      node.PhysicalSize = field.PhysicalSize;
      node.AutoInc = field.AutoInc();
      break;
    }
    case enUNARY:
      // Unary plus adds no node; its operand stands in its place.
      if (token.Operator == eoPLUS) return BuildNode(*token.Left);
      node.Kind = token.Operator == eoNOT ? TKind::Not : TKind::Negate;
      node.Left = BuildNode(*token.Left);
      break;
    case enBINARY:
      // Comparisons go to BuildComparison, which may produce a specialised string node.
      if (IsComparisonOperator(token.Operator)) return BuildComparison(token);
      node.Kind = token.Operator == eoAND  ? TKind::And
                  : token.Operator == eoOR ? TKind::Or
                                           : TKind::Arithmetic;
      node.Left = BuildNode(*token.Left);
      node.Right = BuildNode(*token.Right);
      break;
    case enEXTBINARY:
      switch (token.Operator) {
        case eoLIKE:
        case eoNOTLIKE:
          return BuildLike(token);
        case eoISBLANK:
        case eoNOTBLANK:
          node.Kind = token.Operator == eoISBLANK ? TKind::IsNull : TKind::NotNull;
          break;
        case eoBETWEEN:
        case eoNOTBETWEEN:
          node.Kind = TKind::Between;
          node.Negated = token.Operator == eoNOTBETWEEN;
          break;
        default:
          node.Kind = TKind::In;
          node.Negated = token.Operator == eoNOTIN;
          break;
      }
      node.Left = BuildNode(*token.Left);
      // For BETWEEN the arguments are the low and high bounds; for IN they are the list items.
      for (const auto& arg : token.Args) node.Args.push_back(BuildNode(*arg));
      break;
    case enFUNC:
      node.Kind = TKind::Function;
      for (const auto& arg : token.Args) node.Args.push_back(BuildNode(*arg));
      break;
    default:
      RaiseFilterDetail("Unknown or unexpected symbol '" + token.Text + "' found in " +
                        kFilterContext);
  }
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size()) - 1;
}

int TFilterProgram::MakeStringCompare(const TFilterField& field, TExpOperator op,
                                      std::string constant, bool constantIsNull,
                                      bool caseInsensitive, std::uint32_t partialLength) {
  TNode node;
  node.Kind = TKind::StringFieldCompare;
  node.NodeClass = enBINARY;
  node.Operator = op;
  node.Type = etBoolean;
  node.FieldNo = field.FieldNo;
  node.Offset = field.Offset;
  node.PhysicalSize = field.PhysicalSize;
  node.CaseInsensitive = caseInsensitive;
  node.PartialLength = partialLength;
  if (caseInsensitive) {
    for (char& c : constant) c = static_cast<char>(UpperCaseTable()[static_cast<std::uint8_t>(c)]);
  }
  node.Value.Type = etString;
  node.Value.IsNull = constantIsNull;
  node.Value.Len = static_cast<std::uint32_t>(constant.size());
  node.Bytes = std::move(constant);
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size()) - 1;
}

TFilterValue TFilterProgram::FoldToValue(const TExpToken& token, std::string& bytes) {
  const std::size_t mark = nodes_.size();
  // The built node is copied by value, since the resize drops it.
  const TNode constant = nodes_[static_cast<std::size_t>(BuildNode(token))];
  nodes_.resize(mark);
  bytes = constant.Bytes;
  return constant.Value;
}

int TFilterProgram::BuildComparison(const TExpToken& token) {
  const TExpToken& left = *token.Left;
  const TExpToken& right = *token.Right;
  const TValueCategory rightCategory = CategoryOf(right.DataType);
  // Only a string field compared with constant text or a null gets the direct string node, with
  // the constant folded once at build time.
  const bool fieldAgainstText =
      left.NodeClass == enFIELD && left.DataType == etString && IsConstantExpression(right) &&
      (rightCategory == TValueCategory::String || rightCategory == TValueCategory::Null);
  if (fieldAgainstText) {
    std::string text;
    const bool isNull = FoldToValue(right, text).IsNull;
    bool compareNode = false;
    std::uint32_t partial = 0;
    if (token.Operator == eoEQ || token.Operator == eoNE) {
      // A trailing '*' marks a partial compare. With NoPartialCompare off, "SMI*" becomes constant
      // "SMI" with partial length 3, matching any text starting with SMI. With it on, the '*'
      // stays in the constant.
      const bool star = !isNull && !text.empty() && text.back() == '*';
      compareNode = options_.CaseInsensitive || star;
      if (star && !options_.NoPartialCompare) {
        text.pop_back();
        partial = static_cast<std::uint32_t>(text.size());
      }
    }
    const int index =
        MakeStringCompare(table_->Field(left.FieldNo), token.Operator, std::move(text), isNull,
                          compareNode && options_.CaseInsensitive, partial);
    // enCOMPARE marks string equalities that fold case or carry a '*'. RootNodeClass reports that
    // class to callers.
    if (compareNode) nodes_[static_cast<std::size_t>(index)].NodeClass = enCOMPARE;
    return index;
  }
  TNode node;
  node.Kind = TKind::Compare;
  node.NodeClass = enBINARY;
  node.Operator = token.Operator;
  node.Type = etBoolean;
  node.Left = BuildNode(left);
  node.Right = BuildNode(right);
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size()) - 1;
}

int TFilterProgram::BuildLike(const TExpToken& token) {
  const TExpToken& left = *token.Left;
  const TExpToken& right = *token.Right;
  if (left.NodeClass == enFIELD && left.DataType == etString && IsConstantExpression(right)) {
    std::string pattern;
    const bool isNull = FoldToValue(right, pattern).IsNull;
    // find('%') returning the last position means the only '%' is the final character. So "AB%"
    // becomes an equality on "AB" with partial length 2, while "A%B", "A_%" or a lone "%" stays a
    // LIKE node.
    const bool prefixOnly = !isNull && pattern.size() >= 2 &&
                            pattern.find('_') == std::string::npos &&
                            pattern.find('%') == pattern.size() - 1;
    if (prefixOnly) {
      pattern.pop_back();
      const auto partial = static_cast<std::uint32_t>(pattern.size());
      const int index =
          MakeStringCompare(table_->Field(left.FieldNo), token.Operator == eoLIKE ? eoEQ : eoNE,
                            std::move(pattern), false, options_.CaseInsensitive, partial);
      nodes_[static_cast<std::size_t>(index)].NodeClass = enCOMPARE;
      return index;
    }
  }
  TNode node;
  node.Kind = TKind::Like;
  node.NodeClass = enEXTBINARY;
  node.Operator = token.Operator;
  node.Negated = token.Operator == eoNOTLIKE;
  node.Type = etBoolean;
  node.Left = BuildNode(left);
  node.Right = BuildNode(right);
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size()) - 1;
}

// --- Inspection -------------------------------------------------------------

TExpNodeClass TFilterProgram::RootNodeClass() const {
  // at() throws std::out_of_range when root_ does not index a built node.
  return nodes_.at(root_).NodeClass;
}
TExpOperator TFilterProgram::RootOperator() const {
  return nodes_.at(root_).Operator;
}
bool TFilterProgram::RootCaseInsensitive() const {
  return nodes_.at(root_).CaseInsensitive;
}
int TFilterProgram::RootPartialLength() const {
  return static_cast<int>(nodes_.at(root_).PartialLength);
}
bool TFilterProgram::IsConstant() const {
  return nodes_.at(root_).Kind == TKind::Constant;
}

std::vector<TFilterProgram::TIndexableEquality> TFilterProgram::IndexableEqualities() const {
  std::vector<TIndexableEquality> found;
  // Only AND nodes are descended, using an explicit stack. Equalities under OR, NOT or any other
  // node are never collected.
  std::vector<int> pending{root_};
  while (!pending.empty()) {
    const TNode& node = nodes_.at(static_cast<std::size_t>(pending.back()));
    pending.pop_back();
    if (node.Kind == TKind::And) {
      pending.push_back(node.Left);
      pending.push_back(node.Right);
    } else if (node.Kind == TKind::StringFieldCompare && node.Operator == eoEQ) {
      TIndexableEquality equality;
      equality.FieldNo = node.FieldNo;
      equality.Constant = node.Bytes;
      equality.ConstantIsNull = node.Value.IsNull;
      equality.CaseInsensitive = node.CaseInsensitive;
      equality.PartialLength = node.PartialLength;
      // Root is true only when this equality is the whole program.
      equality.Root = &node == &nodes_.at(static_cast<std::size_t>(root_));
      found.push_back(std::move(equality));
    }
  }
  return found;
}

}  // namespace horvane::engine
