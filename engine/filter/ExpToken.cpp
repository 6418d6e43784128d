// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/filter/ExpToken.h"

#include <algorithm>
#include <utility>

namespace horvane::engine {

// Builds and describes the nodes of the filter expression tree. The node builders attach children
// first and then call UpdateDepth, so every node's height is set bottom-up and a tree that grows
// past kMaxExpressionDepth raises the nesting detail as soon as it is built. The remaining helpers
// name engine types for messages and classify or mirror comparison operators.
void RaiseFilterDetail(const std::string& detail) {
  throw EFilterDetail(detail);
}

void TExpToken::UpdateDepth() {
  // Only the direct children are read, which suffices because each was built, with its Depth set,
  // before its parent: a and b are 1, a+b is 2, NOT (a+b) is 3.
  int deepest = 0;
  if (Left) deepest = std::max(deepest, Left->Depth);
  if (Right) deepest = std::max(deepest, Right->Depth);
  for (const auto& arg : Args) {
    if (arg) deepest = std::max(deepest, arg->Depth);
  }
  Depth = deepest + 1;
  if (Depth > kMaxExpressionDepth) {
    RaiseFilterDetail(std::string("Expression is nested too deeply in ") + kFilterContext);
  }
}

bool TExpToken::IsStringConstant() const {
  return NodeClass == enCONST && DataType == 1;
}

TExpTokenPtr MakeConstNode(std::uint8_t dataType, std::string text) {
  // A leaf keeps the default Depth of 1, so no UpdateDepth call is needed; Value stays empty for
  // the caller to fill.
  auto node = std::make_unique<TExpToken>();
  node->NodeClass = enCONST;
  node->Operator = eoCONST;
  node->DataType = dataType;
  node->Text = std::move(text);
  return node;
}

TExpTokenPtr MakeUnaryNode(TExpOperator op, std::string text, TExpTokenPtr operand) {
  auto node = std::make_unique<TExpToken>();
  node->NodeClass = enUNARY;
  node->Operator = op;
  node->Text = std::move(text);
  node->Left = std::move(operand);
  node->UpdateDepth();
  return node;
}

TExpTokenPtr MakeBinaryNode(TExpNodeClass nodeClass, TExpOperator op, std::string text,
                            TExpTokenPtr left, TExpTokenPtr right) {
  auto node = std::make_unique<TExpToken>();
  node->NodeClass = nodeClass;
  node->Operator = op;
  node->Text = std::move(text);
  node->Left = std::move(left);
  node->Right = std::move(right);
  node->UpdateDepth();
  return node;
}

std::string EngineTypeName(std::uint8_t dataType) {
  switch (dataType) {
    case 0:
      return "NULL";
    case 1:
      return "STRING";
    case 2:
      return "DATE";
    case 3:
      return "BLOB";
    case 4:
      return "BOOLEAN";
    case 5:
      return "SMALLINT";
    case 6:
      return "INTEGER";
    case 7:
      return "FLOAT";
    case 8:
      return "BCD";
    case 9:
      return "BYTES";
    case 10:
      return "TIME";
    case 11:
      return "TIMESTAMP";
    case 12:
      return "WORD";
    case 13:
      return "LONGWORD";
    case 14:
      return "EXTENDED";
    case 15:
      return "VARBYTES";
    case 18:
      return "LARGEINT";
    default:
      return "UNKNOWN";
  }
}

bool IsComparisonOperator(TExpOperator op) {
  // Relies on the declared order of TExpOperator: eoEQ, eoNE, eoGT, eoLT, eoGE and eoLE are
  // contiguous, so eoNE counts too.
  return op >= eoEQ && op <= eoLE;
}

TExpOperator MirrorOperator(TExpOperator op) {
  // 5 < x reads as x > 5; eoEQ, eoNE and every non-comparison operator are returned unchanged.
  switch (op) {
    case eoLT:
      return eoGT;
    case eoGT:
      return eoLT;
    case eoLE:
      return eoGE;
    case eoGE:
      return eoLE;
    default:
      return op;
  }
}

}  // namespace horvane::engine
