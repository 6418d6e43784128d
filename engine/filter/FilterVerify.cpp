// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/filter/FilterVerify.h"

#include <utility>

#include "engine/filter/FilterValue.h"
#include "engine/public/Collation.h"
#include "engine/storage/FieldDefinition.h"

namespace horvane::engine {

namespace {

// Appended to the error messages raised in this file so that each one names kFilterContext as the
// place of the fault.
std::string InContext() {
  return std::string(" in ") + kFilterContext;
}

// The second type is not always an operand's type: callers also pass the type an operand should
// have had, such as etInteger for a sign or etString for a string function.
[[noreturn]] void RaiseTypeMismatch(std::uint8_t a, std::uint8_t b) {
  RaiseFilterDetail("Type mismatch between " + EngineTypeName(a) + " and " + EngineTypeName(b) +
                    InContext());
}

// These are the categories into which ConvertToDateType may turn a string constant when it meets
// them in a comparison.
bool IsDateLike(TValueCategory category) {
  return category == TValueCategory::Date || category == TValueCategory::Time ||
         category == TValueCategory::TimeStamp;
}

// Walks the tree depth first and writes DataType into each node it types, and FieldNo into field
// nodes. It holds only a reference to the table, so the table must outlive it.
class TVerifier {
 public:
  explicit TVerifier(const TFilterTable& table) : table_(table) {}

  // Verifies the node and its subtree; returns its type.
  std::uint8_t Verify(TExpToken& node);
  // As Verify, for an operand that must be boolean.
  void VerifyBoolean(TExpTokenPtr& node);

 private:
  std::uint8_t VerifyField(TExpToken& node);
  // Checks that two operands can be compared, converting a string constant
  // on either side to the date or time type of the other.
  void VerifyComparable(TExpToken& a, TExpToken& b);
  void ConvertToDateType(TExpToken& constant, std::uint8_t dataType);
  std::uint8_t VerifyArithmetic(TExpToken& node);
  std::uint8_t VerifyFunction(TExpToken& node);

  const TFilterTable& table_;
};

// Logical, comparison and extended nodes break out of the switch and are typed boolean at the end.
// Arithmetic, sign, field and function nodes return their own type. Constants keep the type they
// already carry.
std::uint8_t TVerifier::Verify(TExpToken& node) {
  switch (node.NodeClass) {
    case enCONST:
      return node.DataType;
    case enFIELD:
      return VerifyField(node);
    case enUNARY:
      if (node.Operator == eoNOT) {
        VerifyBoolean(node.Left);
      } else {
        // A sign needs a number or a null operand. An operand typed etNone gives the node
        // etInteger, so a parent arithmetic node still sees a number.
        const std::uint8_t type = Verify(*node.Left);
        const TValueCategory category = CategoryOf(type);
        if (category != TValueCategory::Number && category != TValueCategory::Null) {
          RaiseTypeMismatch(type, etInteger);
        }
        node.DataType = type == etNone ? etInteger : type;
        return node.DataType;
      }
      break;
    case enBINARY:
      if (node.Operator == eoAND || node.Operator == eoOR) {
        VerifyBoolean(node.Left);
        VerifyBoolean(node.Right);
      } else if (IsComparisonOperator(node.Operator)) {
        Verify(*node.Left);
        Verify(*node.Right);
        VerifyComparable(*node.Left, *node.Right);
      } else {
        return VerifyArithmetic(node);
      }
      break;
    case enEXTBINARY: {
      const std::uint8_t type = Verify(*node.Left);
      // These operators only need the left operand typed, so any left type is accepted.
      if (node.Operator == eoISBLANK || node.Operator == eoNOTBLANK) break;
      if (node.Operator == eoLIKE || node.Operator == eoNOTLIKE) {
        const std::uint8_t pattern = Verify(*node.Right);
        // Both operands of LIKE must be string or null. The error names both types, whichever one
        // failed.
        for (std::uint8_t t : {type, pattern}) {
          const TValueCategory category = CategoryOf(t);
          if (category != TValueCategory::String && category != TValueCategory::Null) {
            RaiseTypeMismatch(type, pattern);
          }
        }
        break;
      }
      // Each argument is checked against the left operand separately, so a string constant among
      // them can be converted to the left side's date type, as in a plain comparison.
      for (auto& arg : node.Args) {
        Verify(*arg);
        VerifyComparable(*node.Left, *arg);
      }
      break;
    }
    case enFUNC:
      return VerifyFunction(node);
    default:
      RaiseFilterDetail("Unknown or unexpected symbol '" + node.Text + "' found" + InContext());
  }
  node.DataType = etBoolean;
  return etBoolean;
}

// Takes the owning pointer by reference because a boolean field node is replaced. The field node
// moves into the left side of a new "= TRUE" node, keeping the FieldNo and DataType that
// VerifyField gave it. Other boolean nodes stay as they are.
void TVerifier::VerifyBoolean(TExpTokenPtr& node) {
  const std::uint8_t type = Verify(*node);
  if (CategoryOf(type) != TValueCategory::Boolean) {
    RaiseFilterDetail(std::string(kFilterContext) + " must be a boolean expression");
  }
  if (node->NodeClass == enFIELD) {
    auto truth = MakeConstNode(etBoolean, "TRUE");
    SetConstBoolean(*truth, true);
    node = MakeBinaryNode(enBINARY, eoEQ, "=", std::move(node), std::move(truth));
    node->DataType = etBoolean;
  }
}

// The lookup ignores case through TFilterTable::Find. FieldNo is the field's 1-based position, as
// AddField numbers it.
std::uint8_t TVerifier::VerifyField(TExpToken& node) {
  const TFilterField* field = table_.Find(node.FieldName);
  if (field == nullptr) {
    RaiseFilterDetail("Invalid column name '" + node.FieldName + "' for the table '" +
                      table_.TableName + "'" + InContext());
  }
  node.FieldNo = field->FieldNo;
  node.DataType = field->DataType;
  return node.DataType;
}

void TVerifier::ConvertToDateType(TExpToken& constant, std::uint8_t dataType) {
  // The last byte of Value is left out of the parsed text. An empty Value gives an empty text,
  // which then fails to parse.
  const std::string text(constant.Value.begin(),
                         constant.Value.empty() ? constant.Value.end() : constant.Value.end() - 1);
  bool valid = false;
  // etDate and etTime become integer constants. Any other target type is parsed as a timestamp and
  // stored as a float.
  if (dataType == etDate) {
    std::int32_t day = 0;
    valid = ParseAnsiDate(text, day);
    if (valid) SetConstInteger(constant, day);
  } else if (dataType == etTime) {
    std::int32_t milliseconds = 0;
    valid = ParseAnsiTime(text, milliseconds);
    if (valid) SetConstInteger(constant, milliseconds);
  } else {
    double milliseconds = 0;
    valid = ParseAnsiTimeStamp(text, milliseconds);
    if (valid) SetConstFloat(constant, milliseconds);
  }
  if (!valid) {
    RaiseFilterDetail("Date, time, or timestamp expression expected, instead found '" + text + "'" +
                      InContext());
  }
  constant.DataType = dataType;
}

// The checks run in this order. A category of Other on either side is refused. A null on either
// side is accepted. Equal categories are accepted. A non-null string constant facing a date, time
// or timestamp is parsed into that exact type. Date against timestamp, in either order, is
// accepted. Anything else is a mismatch. For example, a number against a string field is refused,
// while a date field against a string constant is accepted once the constant parses.
void TVerifier::VerifyComparable(TExpToken& a, TExpToken& b) {
  const TValueCategory ca = CategoryOf(a.DataType);
  const TValueCategory cb = CategoryOf(b.DataType);
  if (ca == TValueCategory::Other || cb == TValueCategory::Other) {
    RaiseTypeMismatch(a.DataType, b.DataType);
  }
  if (ca == TValueCategory::Null || cb == TValueCategory::Null) return;
  if (ca == cb) return;
  if (IsDateLike(ca) && b.IsStringConstant() && !b.IsNull) return ConvertToDateType(b, a.DataType);
  if (IsDateLike(cb) && a.IsStringConstant() && !a.IsNull) return ConvertToDateType(a, b.DataType);
  const bool dateAndStamp = (ca == TValueCategory::Date && cb == TValueCategory::TimeStamp) ||
                            (ca == TValueCategory::TimeStamp && cb == TValueCategory::Date);
  if (!dateAndStamp) RaiseTypeMismatch(a.DataType, b.DataType);
}

std::uint8_t TVerifier::VerifyArithmetic(TExpToken& node) {
  const std::uint8_t a = Verify(*node.Left);
  const std::uint8_t b = Verify(*node.Right);
  const TValueCategory ca = CategoryOf(a);
  const TValueCategory cb = CategoryOf(b);
  // `known` is the category of the side that is not null, so that a null operand takes on the
  // other side's kind.
  const TValueCategory known = ca == TValueCategory::Null ? cb : ca;
  const bool eitherNull = ca == TValueCategory::Null || cb == TValueCategory::Null;
  std::uint8_t result = etNone;

  // Only + joins strings; a string and a null also give etString.
  if (node.Operator == eoADD && (known == TValueCategory::String) && (eitherNull || ca == cb)) {
    result = etString;
  } else if ((known == TValueCategory::Number) && (eitherNull || ca == cb)) {
    // Division always floats, and so does any typed operand that is not integral. etNone is left
    // out of this test. For example, integer * integer gives etLargeInt, integer / integer gives
    // etFloat, and integer * float gives etFloat.
    const bool floating = node.Operator == eoDIV || (!IsIntegralType(a) && a != etNone) ||
                          (!IsIntegralType(b) && b != etNone);
    result = floating ? etFloat : etLargeInt;
  } else if (node.Operator == eoADD && ((ca == TValueCategory::Date && IsIntegralType(b)) ||
                                        (IsIntegralType(a) && cb == TValueCategory::Date))) {
    result = etDate;
  } else if (node.Operator == eoSUB && ca == TValueCategory::Date && IsIntegralType(b)) {
    result = etDate;
  } else if (node.Operator == eoSUB && ca == TValueCategory::Date && cb == TValueCategory::Date) {
    result = etInteger;
  } else if (ca == TValueCategory::Null && cb == TValueCategory::Null) {
    result = etNone;
  } else {
    RaiseTypeMismatch(a, b);
  }
  node.DataType = result;
  return result;
}

// Every argument is verified before any check. `first` becomes the type of the first argument not
// typed etNone. The checks below read the first argument, so the node must have at least one.
std::uint8_t TVerifier::VerifyFunction(TExpToken& node) {
  std::uint8_t first = etNone;
  for (auto& arg : node.Args) {
    const std::uint8_t type = Verify(*arg);
    if (first == etNone) first = type;
  }
  const std::uint8_t argType = node.Args.front()->DataType;
  const TValueCategory category = CategoryOf(argType);
  switch (node.Operator) {
    case eoUPPER:
    case eoLOWER:
    case eoTRIMBOTH:
    case eoLENGTH:
      if (category != TValueCategory::String && category != TValueCategory::Null) {
        RaiseTypeMismatch(argType, etString);
      }
      // LENGTH yields etInteger; the other string functions yield etString.
      node.DataType = node.Operator == eoLENGTH ? etInteger : etString;
      break;
    case eoABS:
      if (category != TValueCategory::Number && category != TValueCategory::Null) {
        RaiseTypeMismatch(argType, etInteger);
      }
      // An integral or etNone argument yields etLargeInt; any other number yields etFloat.
      node.DataType = IsIntegralType(argType) || argType == etNone ? etLargeInt : etFloat;
      break;
    default:  // COALESCE, IFNULL: every argument of one kind
      for (auto& arg : node.Args) VerifyComparable(*node.Args.front(), *arg);
      node.DataType = first;
      break;
  }
  return node.DataType;
}

}  // namespace

bool TFilterField::AutoInc() const {
  return IsAutoInc(DataType, SubType);
}

// A linear scan in field order. The first field whose name matches while ignoring case wins.
const TFilterField* TFilterTable::Find(const std::string& name) const {
  for (const TFilterField& field : Fields) {
    if (SameNameIgnoringCase(field.Name, name)) return &field;
  }
  return nullptr;
}

// FieldNo is the count of fields so far plus one, so fields must be added in table order to match
// Field(fieldNo), which reads index fieldNo - 1.
void TFilterTable::AddField(const TFieldDefinition& definition) {
  TFilterField field;
  field.Name = definition.GetName();
  field.FieldNo = static_cast<int>(Fields.size()) + 1;
  field.DataType = definition.DataType;
  field.SubType = definition.SubType;
  field.PhysicalSize = definition.PhysicalSize;
  field.Offset = definition.IsAutoInc() ? 5 : definition.Offset;
  Fields.push_back(std::move(field));
}

// The root goes through VerifyBoolean, so a non-boolean filter raises, and a filter that is only a
// boolean field becomes a comparison.
void VerifyFilter(TExpTokenPtr& root, const TFilterTable& table) {
  TVerifier verifier(table);
  verifier.VerifyBoolean(root);
}

// A field anywhere in Left, Right or Args makes the subtree non-constant. Leaves of any other
// class count as constant.
bool IsConstantExpression(const TExpToken& node) {
  if (node.NodeClass == enFIELD) return false;
  if (node.Left && !IsConstantExpression(*node.Left)) return false;
  if (node.Right && !IsConstantExpression(*node.Right)) return false;
  for (const auto& arg : node.Args) {
    if (!IsConstantExpression(*arg)) return false;
  }
  return true;
}

// The sides are swapped only when the right side is a field node itself and the left side holds no
// field. For example, 5 < Age becomes Age > 5. Two fields are left alone. The walk continues into
// the children after any swap.
void NormalizeFilter(TExpToken& root) {
  if (root.NodeClass == enBINARY && IsComparisonOperator(root.Operator) && root.Right &&
      root.Right->NodeClass == enFIELD && root.Left->NodeClass != enFIELD &&
      IsConstantExpression(*root.Left)) {
    std::swap(root.Left, root.Right);
    root.Operator = MirrorOperator(root.Operator);
  }
  if (root.Left) NormalizeFilter(*root.Left);
  if (root.Right) NormalizeFilter(*root.Right);
  for (auto& arg : root.Args) NormalizeFilter(*arg);
}

}  // namespace horvane::engine
