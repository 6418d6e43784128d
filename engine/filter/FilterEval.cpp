// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Running a built filter program over records (see FilterProgram.h).

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/base/Bytes.h"
#include "engine/filter/FilterProgram.h"
#include "engine/filter/FilterValue.h"
#include "engine/public/Collation.h"
#include "engine/storage/FieldValue.h"

namespace horvane::engine {

namespace {

// Gives the length of a stored text: the bytes before the first zero, or the whole capacity when
// there is none. For example, capacity 8 holding "AB\0..." gives 2, and a full slot with no zero
// gives 8.
std::uint32_t TextLength(const std::uint8_t* text, std::size_t capacity) {
  const void* zero = std::memchr(text, 0, capacity);
  return static_cast<std::uint32_t>(zero ? static_cast<const std::uint8_t*>(zero) - text
                                         : capacity);
}

// Compares two texts under language ID 0: as if both ended with a zero,
// folding case when asked, over at most `partial` characters (0 = all).
int CompareText(const std::uint8_t* a, std::uint32_t la, const std::uint8_t* b, std::uint32_t lb,
                bool caseInsensitive, std::uint32_t partial) {
  const auto& upper = UpperCaseTable();
  // With no partial length, the loop runs one position past the longer text so the virtual
  // terminators are compared too. "AB" against "ABC" reaches i = 2, where 0 < 'C', and returns -1.
  // With partial = 2 the same pair compares equal.
  const std::uint32_t count = partial != 0 ? partial : std::max(la, lb) + 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t ca = i < la ? a[i] : 0;
    std::uint8_t cb = i < lb ? b[i] : 0;
    if (caseInsensitive) {
      ca = upper[ca];
      cb = upper[cb];
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both characters are equal at this point, so a zero means both texts ended together.
    if (ca == 0) return 0;
  }
  return 0;
}

int CompareTextIn(std::uint16_t languageId, std::uint16_t sortId, const std::uint8_t* a,
                  std::uint32_t la, const std::uint8_t* b, std::uint32_t lb, bool caseInsensitive,
                  std::uint32_t partial) {
  // Language ID 0 uses the byte comparison above. Any other language is handed to OSCompareStrings
  // together with the sort ID.
  if (languageId == 0) return CompareText(a, la, b, lb, caseInsensitive, partial);
  return OSCompareStrings(languageId, sortId, std::span<const std::uint8_t>(a, la), caseInsensitive,
                          partial, std::span<const std::uint8_t>(b, lb));
}

template <typename T>
int Order(T a, T b) {
  // Yields -1, 0 or 1 without subtracting, so the difference of two large values never has to fit
  // in an int.
  return (a > b) - (a < b);
}

bool HeldAsInteger(std::uint8_t type) {
  // etNone counts as integer-held, so for a typeless value the Int field is what arithmetic and
  // comparison read.
  return IsIntegralType(type) || type == etNone;
}

double AsDouble(const TFilterValue& v) {
  return HeldAsInteger(v.Type) ? static_cast<double>(v.Int) : v.Float;
}

// Orders two values of categories that verification let meet.
int CompareValues(const TFilterValue& a, const TFilterValue& b, bool caseInsensitive,
                  std::uint32_t partial, std::uint16_t languageId, std::uint16_t sortId) {
  const TValueCategory ca = CategoryOf(a.Type);
  const TValueCategory cb = CategoryOf(b.Type);
  // A string on either side makes this a text comparison. A null string takes part as the empty
  // text by passing length 0.
  if (ca == TValueCategory::String || cb == TValueCategory::String) {
    return CompareTextIn(languageId, sortId, a.Str, a.IsNull ? 0 : a.Len, b.Str,
                         b.IsNull ? 0 : b.Len, caseInsensitive, partial);
  }
  if (ca == TValueCategory::Number || cb == TValueCategory::Number) {
    // Two integer-held values are compared exactly as 64-bit integers. Only a mix of integer and
    // float goes through double.
    if (HeldAsInteger(a.Type) && HeldAsInteger(b.Type)) return Order(a.Int, b.Int);
    return Order(AsDouble(a), AsDouble(b));
  }
  if (ca == TValueCategory::TimeStamp || cb == TValueCategory::TimeStamp) {
    // A date holds a day count in Int, while a time stamp holds milliseconds in Float. Scaling
    // days by kMillisecondsPerDay puts both on one axis before ordering.
    const double x = ca == TValueCategory::Date ? a.Int * kMillisecondsPerDay : a.Float;
    const double y = cb == TValueCategory::Date ? b.Int * kMillisecondsPerDay : b.Float;
    return Order(x, y);
  }
  // The remaining categories, such as dates, times and booleans, are ordered on their integer
  // fields.
  return Order(a.Int, b.Int);
}

// Turns a -1/0/1 order into the truth of a comparison operator. Any non-comparison operator yields
// false.
bool OrderHolds(TExpOperator op, int order) {
  switch (op) {
    case eoEQ:
      return order == 0;
    case eoNE:
      return order != 0;
    case eoLT:
      return order < 0;
    case eoLE:
      return order <= 0;
    case eoGT:
      return order > 0;
    case eoGE:
      return order >= 0;
    default:
      return false;
  }
}

void SetBoolean(TFilterValue& out, bool value) {
  out = TFilterValue{};
  out.Type = etBoolean;
  out.IsNull = false;
  out.Int = value ? 1 : 0;
}

void SetNull(TFilterValue& out, std::uint8_t type) {
  out = TFilterValue{};
  out.Type = type;
}

// A text result; the empty text is null, as a record would store it.
void SetText(TFilterValue& out, const std::string& bytes) {
  out = TFilterValue{};
  out.Type = etString;
  out.IsNull = bytes.empty();
  // The value points into `bytes`, so that string must stay alive and unchanged while the value is
  // used. The callers here pass a node's own Bytes buffer.
  out.Str = reinterpret_cast<const std::uint8_t*>(bytes.data());
  out.Len = static_cast<std::uint32_t>(bytes.size());
}

}  // namespace

bool TFilterProgram::EvaluateCompare(TExpOperator op, const TFilterValue& a, const TFilterValue& b,
                                     bool caseInsensitive, std::uint32_t partialLength,
                                     std::uint16_t languageId, std::uint16_t sortId) {
  if (op == eoEQ || op == eoNE) {
    // For = and <>, a null on either side is equal only when both are null. So null = null is
    // true, null = 5 is false and null <> 5 is true.
    if (a.IsNull || b.IsNull) return (op == eoEQ) == (a.IsNull && b.IsNull);
  } else {
    const bool strings = CategoryOf(a.Type) == TValueCategory::String ||
                         CategoryOf(b.Type) == TValueCategory::String;
    // Strings order a null as the empty text; any other type has no order
    // against a missing value.
    if (!strings && a.IsNull != b.IsNull) return false;
  }
  return OrderHolds(op, CompareValues(a, b, caseInsensitive, partialLength, languageId, sortId));
}

bool TFilterProgram::LikeString(const std::uint8_t* text, std::uint32_t textLength,
                                const std::uint8_t* pattern, std::uint32_t patternLength,
                                std::uint16_t languageId, std::uint16_t sortId) {
  const auto& upper = UpperCaseTable();
  // Both characters are upper-cased through the table and then compared with OSCompareCharNoAccent
  // under the table's language and sort ID.
  auto same = [&](std::uint8_t p, std::uint8_t t) {
    return OSCompareCharNoAccent(languageId, sortId, upper[p], upper[t]) == 0;
  };
  // Greedy matching that backtracks only to the last "%": linear in
  // practice and never recursive, whatever the pattern.
  std::uint32_t t = 0, p = 0;
  std::uint32_t starP = 0, starT = 0;
  bool haveStar = false;
  // Trace of pattern "A%C" against text "ABC": 'A' matches. The '%' is saved at p = 1, t = 1. Then
  // 'C' against 'B' fails, so matching backtracks to p = 2, t = 2. 'C' then matches and the loop
  // ends with p = 3, the pattern length.
  while (t < textLength) {
    if (p < patternLength && pattern[p] == '%') {
      haveStar = true;
      starP = p++;
      starT = t;
    } else if (p < patternLength && (pattern[p] == '_' || same(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (haveStar) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < patternLength && pattern[p] == '%') ++p;
  return p == patternLength;
}

bool TFilterProgram::Matches(const std::uint8_t* record) {
  return EvaluateBoolean(root_, record);
}

TFilterValue TFilterProgram::EvaluateExpressionToken(const std::uint8_t* record) {
  TFilterValue value;
  Evaluate(root_, record, value);
  return value;
}

void TFilterProgram::ReadField(const TNode& node, const std::uint8_t* record,
                               TFilterValue& out) const {
  out = TFilterValue{};
  out.Type = node.Type;
  if (node.AutoInc) {
    out.IsNull = false;
    // An auto-increment field is read as a 32-bit value at byte 5 of the record instead of from
    // its slot, and it is never null.
    out.Int = LoadI32(record + 5);
    return;
  }
  const std::uint8_t* slot = record + node.Offset;
  // Each slot begins with a flag byte. Only the value 1 marks a present value; any other value
  // reads as null.
  out.IsNull = slot[0] != 1;
  if (out.IsNull) {
    // Str is set for a null field as well, so it is never left unset for a field read.
    out.Str = slot + 1;
    return;
  }
  const std::uint8_t* value = slot + 1;
  switch (node.Type) {
    case etString:
      out.Str = value;
      out.Len = TextLength(value, node.PhysicalSize);
      break;
    case etDate:
    case etTime:
    case etInteger:
      out.Int = LoadI32(value);
      break;
    case etSmallInt:
      out.Int = LoadI16(value);
      break;
    case etWord:
      out.Int = LoadU16(value);
      break;
    case etBoolean:
      // A boolean is stored in 16 bits, and any non-zero value is normalised to 1.
      out.Int = LoadU16(value) != 0 ? 1 : 0;
      break;
    case etLongWord:
      out.Int = LoadU32(value);
      break;
    case etLargeInt:
      out.Int = LoadI64(value);
      break;
    case etFloat:
    case etTimeStamp:
      out.Float = LoadDouble(value);
      break;
    case etExtended:
      out.Float = ExtendedToDouble(value);
      break;
    case etBcd:
      // A BCD value that BcdToDouble cannot convert becomes a null of the field's type.
      if (!BcdToDouble(value, out.Float)) SetNull(out, node.Type);
      break;
    default:
      break;
  }
}

bool TFilterProgram::EvaluateStringFieldCompare(const TNode& node,
                                                const std::uint8_t* record) const {
  const std::uint8_t* slot = record + node.Offset;
  const bool fieldNull = slot[0] != 1;
  const std::uint8_t* text = slot + 1;
  const auto* constant = reinterpret_cast<const std::uint8_t*>(node.Bytes.data());
  const std::uint32_t constantLength = node.Value.Len;

  if (node.Operator == eoEQ || node.Operator == eoNE) {
    bool equal;
    if (fieldNull || node.Value.IsNull) {
      // For = and <>, a null field equals only a null constant.
      equal = fieldNull && node.Value.IsNull;
    } else if (languageId_ == 0 && !node.CaseInsensitive && node.PartialLength == 0) {
      // The constant with its terminator against the stored bytes: one
      // memcmp decides, as long as it stays inside the field's slot.
      equal = constantLength < node.PhysicalSize
                  ? std::memcmp(text, constant, constantLength) == 0 && text[constantLength] == 0
                  : TextLength(text, node.PhysicalSize) == constantLength &&
                        std::memcmp(text, constant, constantLength) == 0;
    } else {
      // This path handles case folding, a partial length or a locale. With a partial length only
      // the first PartialLength characters count, so constant "SMI" with partial 3 equals a stored
      // "SMITH". A folded constant was already upper-cased at build time.
      equal = CompareTextIn(languageId_, sortId_, text, TextLength(text, node.PhysicalSize),
                            constant, node.Value.IsNull ? 0 : constantLength, node.CaseInsensitive,
                            node.PartialLength) == 0;
    }
    return (node.Operator == eoEQ) == equal;
  }
  // Ordering comparisons pass no folding and no partial length, and a null field orders as the
  // empty text.
  const int order =
      CompareTextIn(languageId_, sortId_, text, fieldNull ? 0 : TextLength(text, node.PhysicalSize),
                    constant, node.Value.IsNull ? 0 : constantLength, false, 0);
  return OrderHolds(node.Operator, order);
}

bool TFilterProgram::EvaluateBoolean(int index, const std::uint8_t* record) {
  TNode& node = nodes_[static_cast<std::size_t>(index)];
  switch (node.Kind) {
    case TKind::StringFieldCompare:
      return EvaluateStringFieldCompare(node, record);
    case TKind::And:
      // Right is evaluated before Left, and the second is skipped once the first decides the
      // result.
      return EvaluateBoolean(node.Right, record) && EvaluateBoolean(node.Left, record);
    case TKind::Or:
      return EvaluateBoolean(node.Right, record) || EvaluateBoolean(node.Left, record);
    case TKind::Not:
      return !EvaluateBoolean(node.Left, record);
    case TKind::Compare: {
      TFilterValue a, b;
      Evaluate(node.Left, record, a);
      Evaluate(node.Right, record, b);
      return EvaluateCompare(node.Operator, a, b, node.CaseInsensitive, node.PartialLength,
                             languageId_, sortId_);
    }
    case TKind::IsNull:
    case TKind::NotNull: {
      TFilterValue a;
      Evaluate(node.Left, record, a);
      // IS NULL and IS NOT NULL never yield null themselves.
      return a.IsNull == (node.Kind == TKind::IsNull);
    }
    case TKind::Like: {
      TFilterValue text, pattern;
      Evaluate(node.Left, record, text);
      Evaluate(node.Right, record, pattern);
      // A null text or pattern makes LIKE false and NOT LIKE true, because Negated only flips the
      // result.
      const bool like =
          !text.IsNull && !pattern.IsNull &&
          LikeString(text.Str, text.Len, pattern.Str, pattern.Len, languageId_, sortId_);
      return like != node.Negated;
    }
    case TKind::Between: {
      TFilterValue value, low, high;
      Evaluate(node.Left, record, value);
      Evaluate(node.Args[0], record, low);
      Evaluate(node.Args[1], record, high);
      // BETWEEN is two inclusive comparisons without folding or partial length. For non-string
      // types a null bound or value makes it false, and NOT BETWEEN true.
      const bool inside = EvaluateCompare(eoGE, value, low, false, 0, languageId_, sortId_) &&
                          EvaluateCompare(eoLE, value, high, false, 0, languageId_, sortId_);
      return inside != node.Negated;
    }
    case TKind::In: {
      TFilterValue value, item;
      Evaluate(node.Left, record, value);
      bool found = false;
      // Items are evaluated in order and the scan stops at the first equal one. A null value
      // matches only a null item.
      for (int arg : node.Args) {
        Evaluate(arg, record, item);
        if (EvaluateCompare(eoEQ, value, item, false, 0, languageId_, sortId_)) {
          found = true;
          break;
        }
      }
      return found != node.Negated;
    }
    default: {
      TFilterValue value;
      Evaluate(index, record, value);
      // Any other node is computed as a value and counts as true only when it is non-null with a
      // non-zero Int, as for a boolean field.
      return !value.IsNull && value.Int != 0;
    }
  }
}

void TFilterProgram::Evaluate(int index, const std::uint8_t* record, TFilterValue& out) {
  TNode& node = nodes_[static_cast<std::size_t>(index)];
  switch (node.Kind) {
    case TKind::Constant:
      // A constant node stores a null Str, so the pointer is taken from Bytes on each read and
      // always points into the node's current buffer.
      out = node.Value;
      out.Str = reinterpret_cast<const std::uint8_t*>(node.Bytes.data());
      return;
    case TKind::Field:
      ReadField(node, record, out);
      return;
    case TKind::Negate: {
      Evaluate(node.Left, record, out);
      if (out.IsNull) return;
      if (HeldAsInteger(out.Type)) {
        // The negation is done in unsigned arithmetic, which wraps in two's complement instead of
        // overflowing a signed value.
        out.Int = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(out.Int));
      } else {
        out.Float = -out.Float;
      }
      return;
    }
    case TKind::Arithmetic:
      EvaluateArithmetic(node, record, out);
      return;
    case TKind::Function:
      EvaluateFunction(node, record, out);
      return;
    default:
      // Boolean kinds are evaluated by EvaluateBoolean and returned as a non-null etBoolean.
      SetBoolean(out, EvaluateBoolean(index, record));
      return;
  }
}

void TFilterProgram::EvaluateArithmetic(TNode& node, const std::uint8_t* record,
                                        TFilterValue& out) {
  TFilterValue a, b;
  Evaluate(node.Left, record, a);
  Evaluate(node.Right, record, b);
  // A null in either operand makes the result a null of the node's type.
  if (a.IsNull || b.IsNull) return SetNull(out, node.Type);

  out = TFilterValue{};
  out.Type = node.Type;
  out.IsNull = false;
  switch (node.Type) {
    case etString:
      // Concatenation is built in the node's own Bytes, so the result stays valid only until this
      // node is evaluated again.
      node.Bytes.assign(reinterpret_cast<const char*>(a.Str), a.Len);
      node.Bytes.append(reinterpret_cast<const char*>(b.Str), b.Len);
      return SetText(out, node.Bytes);
    case etFloat: {
      // AsDouble converts each side, so an integer operand mixes with a float one, as in 7 * 0.5 =
      // 3.5.
      const double x = AsDouble(a), y = AsDouble(b);
      switch (node.Operator) {
        case eoADD:
          out.Float = x + y;
          break;
        case eoSUB:
          out.Float = x - y;
          break;
        case eoMUL:
          out.Float = x * y;
          break;
        default:
          // Any operator other than add, subtract and multiply lands here. A zero divisor gives
          // null instead of an infinity.
          if (y == 0) return SetNull(out, node.Type);
          out.Float = x / y;
          break;
      }
      return;
    }
    default: {
      // Integers, dates and day differences. An overflow has no value.
      bool overflow = false;
      // In the integer path, any operator other than eoADD and eoSUB takes the multiply branch.
      switch (node.Operator) {
        case eoADD:
          overflow = __builtin_add_overflow(a.Int, b.Int, &out.Int);
          break;
        case eoSUB:
          overflow = __builtin_sub_overflow(a.Int, b.Int, &out.Int);
          break;
        default:
          overflow = __builtin_mul_overflow(a.Int, b.Int, &out.Int);
          break;
      }
      // For example, 2^62 * 4 does not fit in 64 bits, so the result becomes null.
      if (overflow) SetNull(out, node.Type);
      return;
    }
  }
}

void TFilterProgram::EvaluateFunction(TNode& node, const std::uint8_t* record, TFilterValue& out) {
  if (node.Operator == eoCOALESCE || node.Operator == eoIFNULL) {
    // Arguments are evaluated left to right and the first non-null one is returned as it is. When
    // all are null, the result is a null of the node's type.
    for (int arg : node.Args) {
      Evaluate(arg, record, out);
      if (!out.IsNull) return;
    }
    return SetNull(out, node.Type);
  }
  TFilterValue a;
  Evaluate(node.Args[0], record, a);
  // The remaining functions use their first argument only, and a null argument gives a null
  // result.
  if (a.IsNull) return SetNull(out, node.Type);
  const char* text = reinterpret_cast<const char*>(a.Str);
  switch (node.Operator) {
    case eoUPPER:
    case eoLOWER: {
      const auto& table = node.Operator == eoUPPER ? UpperCaseTable() : LowerCaseTable();
      node.Bytes.assign(text, a.Len);
      // Case mapping goes byte by byte through the upper or lower table, independent of the
      // table's language.
      for (char& c : node.Bytes) c = static_cast<char>(table[static_cast<std::uint8_t>(c)]);
      return SetText(out, node.Bytes);
    }
    case eoTRIMBOTH: {
      std::uint32_t first = 0, last = a.Len;
      while (first < last && text[first] == ' ') ++first;
      while (last > first && text[last - 1] == ' ') --last;
      node.Bytes.assign(text + first, last - first);
      return SetText(out, node.Bytes);
    }
    case eoLENGTH:
      out = TFilterValue{};
      out.Type = etInteger;
      out.IsNull = false;
      // LENGTH is the argument's Len, a byte count.
      out.Int = a.Len;
      return;
    default:  // eoABS
      out = a;
      out.Type = node.Type;
      if (HeldAsInteger(a.Type)) {
        // INT64_MIN has no positive counterpart, so its ABS is null.
        if (a.Int == INT64_MIN) return SetNull(out, node.Type);
        out.Int = a.Int < 0 ? -a.Int : a.Int;
      } else {
        out.Float = a.Float < 0 ? -a.Float : a.Float;
      }
      return;
  }
}

}  // namespace horvane::engine
