// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/EngineField.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/base/Bytes.h"
#include "engine/cursor/DataCursor.h"
#include "engine/public/Collation.h"
#include "engine/public/DataSetError.h"
#include "engine/public/EngineTable.h"
#include "engine/storage/FieldDefinition.h"
#include "engine/storage/Record.h"

namespace horvane::engine {
namespace {

// Large enough for the value bytes of any field type (strings take at most
// 251, packed decimals 34).
using TValueBuffer = std::array<std::uint8_t, 256>;

// Rounds the quotient toward negative infinity instead of toward zero: for a = -7, b = 2 the
// quotient -3 leaves a remainder and the signs differ, so it becomes -4. The date code needs this
// so that negative counts fall into the earlier day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Civil date of a day number (0001-01-01 is day 1).
void DayNumberToDate(std::int64_t dayNumber, int& year, int& month, int& day) {
  // Days since 1970-01-01 of 0001-01-01 is -719162.
  std::int64_t z = dayNumber - 1 - 719162 + 719468;
  // z counts days from a year that begins on the first of March, split into eras of 146097 days
  // (400 Gregorian years); day number 1 gives z = 306, era 0 and doe 306.
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Years within the era, allowing for the leap days that each 4th, 100th and 400th year adds; doe
  // 306 gives yoe 0.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp numbers the months from March as 0, so doy 306 gives mp 10, which the next lines make day 1
  // of month 1; January and February belong to the next calendar year, hence the +1 on the year,
  // which gives year 1 for day number 1.
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Inverse of DayNumberToDate, with January and February counted as months 10 and 11 of the year
// before. Tracing 0001-01-01: year becomes 0, doy = (153*10+2)/5 = 306, doe = 306, and 306 -
// 719468 + 719162 + 1 = 1.
std::int64_t DateToDayNumber(int year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = FloorDiv(year, 400);
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 719162 + 1;
}

// Month, day, then a four-digit year, the order ParseDate reads: day number 1 gives "01/01/0001".
std::string DateText(std::int64_t dayNumber) {
  int y = 0, m = 0, d = 0;
  DayNumberToDate(dayNumber, y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", m, d, y);
  return text;
}

// Folds any count, negative ones included, into a single day, so -1000 becomes kMsPerDay - 1000;
// leftover milliseconds are dropped, and 3723999 gives "01:02:03".
std::string TimeText(std::int64_t ms) {
  ms = ((ms % kMsPerDay) + kMsPerDay) % kMsPerDay;
  const auto seconds = ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

// to_chars with no format writes the shortest text that reads back as the same double, such as
// "0.1" or "1e+300"; infinities and NaN come out as "inf", "-inf" and "nan".
std::string FloatText(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// A whole text as one number: blanks around it and a leading "+" allowed.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  // from_chars takes a leading minus but no plus, so a plus is skipped here.
  if (begin < end && *begin == '+') ++begin;
  const auto result = std::from_chars(begin, end, value);
  // Every character left after trimming must be consumed, so "12a" fails; begin != end rejects
  // blank text and a lone "+", and a value out of the type's range fails through
  // result_out_of_range.
  return result.ec == std::errc() && result.ptr == end && begin != end;
}

bool ParseInteger(const std::string& text, std::int64_t& value) {
  return ParseNumber(text, value);
}

bool ParseFloat(const std::string& text, double& value) {
  return ParseNumber(text, value);
}

// "MM/DD/YYYY" -> days since 1899-12-30.
bool ParseDate(const std::string& text, double& value) {
  int m = 0, d = 0, y = 0;
  char tail = 0;
  // The %c after the year catches any trailing character: "12/30/1899x" fills four items and is
  // refused. %d skips blanks before each number.
  if (std::sscanf(text.c_str(), "%d/%d/%d%c", &m, &d, &y, &tail) != 3) return false;
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || y > 9999) return false;
  // Shifted so that 1899-12-30 is 0: "12/31/1899" yields 1.0.
  value = static_cast<double>(DateToDayNumber(y, m, d) - kDayNumberOf18991230);
  return true;
}

// "HH:MM" or "HH:MM:SS" -> fraction of a day.
bool ParseTime(const std::string& text, double& value) {
  int h = 0, mi = 0, s = 0;
  char tail = 0;
  // Two items for "HH:MM", with the seconds left at 0, three for "HH:MM:SS"; "06:00" gives 21600 /
  // 86400 = 0.25.
  const int n = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &mi, &s, &tail);
  if (n != 2 && n != 3) return false;
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
  value = ((h * 60.0 + mi) * 60.0 + s) / 86400.0;
  return true;
}

// A whole number stored in a narrower field must fit it.
void CheckValueRange(std::int64_t v, std::int64_t low, std::int64_t high,
                     const std::string& fieldName) {
  if (v < low || v > high) RaiseDataSetError("Value out of range for field '%s'", fieldName);
}
}  // namespace

// kFieldTypeMap is indexed by TFieldType, so the first entry matching both data type and subtype
// decides; only when none matches does the data type alone choose, and ftUnknown covers the rest.
TFieldType FieldTypeOf(std::uint8_t dataType, std::uint8_t subType) {
  for (int i = 0; i < kFieldTypeCount; ++i) {
    const auto type = static_cast<TFieldType>(i);
    if (kFieldTypeMap[i].DataType == dataType && kFieldTypeMap[i].SubType == subType) return type;
  }
  switch (dataType) {
    case etString:
      return ftString;
    case etBlob:
      return ftBlob;
    case etFloat:
    case etExtended:
      return ftFloat;
    case etInteger:
      return ftInteger;
    case etLongWord:
      return ftLargeint;
    default:
      return ftUnknown;
  }
}

TEngineField::TEngineField(TEngineTable& dataSet, std::string fieldName)
    : dataSet_(dataSet), fieldName_(std::move(fieldName)) {}

// Keeps a pointer to the cursor's definition, which must stay alive while the field is bound; the
// cached members are what the readers switch on for every access.
void TEngineField::Bind(int fieldNo, const TFieldDefinition& definition) {
  fieldNo_ = fieldNo;
  definition_ = &definition;
  engineType_ = definition.DataType;
  dataType_ = FieldTypeOf(definition.DataType, definition.SubType);
  size_ = definition.Size;
  physicalSize_ = definition.PhysicalSize;
}

// Field number 0 means unbound: on a closed dataset CheckActive reports that first, and on an open
// one the name matched no cursor field.
void TEngineField::CheckBound() const {
  if (fieldNo_ == 0) dataSet_.CheckActive();
  if (fieldNo_ == 0) RaiseDataSetError("Field '%s' not found", fieldName_);
}

// Inline: only the readers in this file use it, once for every value read.
inline const std::uint8_t* TEngineField::ValueBytes(bool& isNull) const {
  // Values always come from the dataset's active buffer; InternalFieldValue sets isNull and
  // returns where the bytes start.
  if (fieldNo_ == 0) CheckBound();
  return InternalFieldValue(*definition_, dataSet_.ActiveBuffer(), isNull);
}

// A null pointer stores a null, which is how Clear works. EditBuffer comes first so that a write
// outside edit or insert state fails before the cursor is touched.
void TEngineField::WriteValue(const std::uint8_t* value) {
  CheckBound();
  std::uint8_t* record = dataSet_.EditBuffer();
  dataSet_.Cursor().PutField(fieldNo_, record, value);
  dataSet_.RecordChanged();
}

bool TEngineField::IsNull() const {
  bool isNull = true;
  ValueBytes(isNull);
  return isNull;
}

bool TEngineField::IsNumeric() const {
  switch (engineType_) {
    case etSmallInt:
    case etInteger:
    case etWord:
    case etLongWord:
    case etLargeInt:
    case etFloat:
    case etBcd:
    case etExtended:
      return true;
    default:
      return false;
  }
}

// A null gives "" for every type rather than raising.
std::string TEngineField::AsString() const {
  bool isNull = true;
  const std::uint8_t* value = ValueBytes(isNull);
  if (isNull) return std::string();
  switch (engineType_) {
    case etString: {
      // strnlen is bounded by the physical size, so a string that fills its slot without a
      // terminating zero is still read in full.
      const auto length =
          ::strnlen(reinterpret_cast<const char*>(value), static_cast<std::size_t>(physicalSize_));
      return std::string(reinterpret_cast<const char*>(value), length);
    }
    case etBoolean:
      return LoadU16(value) != 0 ? "True" : "False";
    case etFloat:
      return FloatText(LoadDouble(value));
    case etDate:
      return DateText(LoadI32(value));
    case etTime:
      return TimeText(LoadI32(value));
    case etTimeStamp: {
      // The double counts milliseconds from day number 0; FloorDiv takes the day and TimeText the
      // time within it, both sending negative counts to the earlier day.
      const auto ms = static_cast<std::int64_t>(std::llround(LoadDouble(value)));
      return DateText(FloorDiv(ms, kMsPerDay)) + " " + TimeText(ms);
    }
    case etSmallInt:
    case etInteger:
    case etWord:
    case etLongWord:
    case etLargeInt:
      return std::to_string(AsLargeInt());
    // etBcd and other types not listed give "".
    default:
      return std::string();
  }
}

std::int64_t TEngineField::AsLargeInt() const {
  bool isNull = true;
  const std::uint8_t* value = ValueBytes(isNull);
  return isNull ? 0 : LargeIntOfValue(value);
}

// Reads from the caller's record instead of the active buffer; on null it returns false and leaves
// value unchanged.
bool TEngineField::LargeIntIn(const std::uint8_t* record, std::int64_t& value) const {
  CheckBound();
  bool isNull = true;
  const std::uint8_t* bytes = InternalFieldValue(*definition_, record, isNull);
  if (isNull) return false;
  value = LargeIntOfValue(bytes);
  return true;
}

// Gives the value's byte offset in the record and its physical size; auto-increment fields are
// refused.
TEngineField::TRawSlot TEngineField::RawSlot() const {
  CheckBound();
  if (definition_->IsAutoInc()) {
    RaiseDataSetError("Field '%s' has no slot of its own", fieldName_);
  }
  return {static_cast<int>(definition_->Offset), physicalSize_};
}

// Dates and times give their raw stored counts; floats and timestamps round half away from zero
// (2.5 gives 3, -2.5 gives -3); strings must hold a whole integer or the call raises; other types
// give 0.
std::int64_t TEngineField::LargeIntOfValue(const std::uint8_t* value) const {
  switch (engineType_) {
    case etSmallInt:
      return LoadI16(value);
    case etInteger:
    case etDate:
    case etTime:
      return LoadI32(value);
    case etWord:
    case etBoolean:
      return LoadU16(value);
    case etLongWord:
      return LoadU32(value);
    case etLargeInt:
      return LoadI64(value);
    case etFloat:
    case etTimeStamp:
      return static_cast<std::int64_t>(std::llround(LoadDouble(value)));
    case etString: {
      std::int64_t parsed = 0;
      const auto length =
          ::strnlen(reinterpret_cast<const char*>(value), static_cast<std::size_t>(physicalSize_));
      const std::string text(reinterpret_cast<const char*>(value), length);
      if (!ParseInteger(text, parsed)) RaiseDataSetError("'%s' is not a valid integer value", text);
      return parsed;
    }
    default:
      return 0;
  }
}

// Narrows the 64-bit value without a range check.
std::int32_t TEngineField::AsInteger() const {
  return static_cast<std::int32_t>(AsLargeInt());
}

double TEngineField::AsFloat() const {
  bool isNull = true;
  const std::uint8_t* value = ValueBytes(isNull);
  if (isNull) return 0.0;
  switch (engineType_) {
    case etFloat:
      return LoadDouble(value);
    case etTime:
      // Milliseconds over kMsPerDay, so half a day gives 0.5.
      return LoadI32(value) / static_cast<double>(kMsPerDay);
    case etDate:
      return static_cast<double>(LoadI32(value) - kDayNumberOf18991230);
    case etTimeStamp:
      // Milliseconds become days with a fraction and take the same 1899-12-30 shift, which is the
      // scale SetAsDateTime takes back.
      return LoadDouble(value) / kMsPerDay - kDayNumberOf18991230;
    case etString: {
      double parsed = 0;
      const std::string text = AsString();
      if (!ParseFloat(text, parsed)) {
        RaiseDataSetError("'%s' is not a valid floating point value", text);
      }
      return parsed;
    }
    default:
      // Booleans and integer types come through AsLargeInt.
      return static_cast<double>(AsLargeInt());
  }
}

double TEngineField::AsDateTime() const {
  return AsFloat();
}

bool TEngineField::AsBoolean() const {
  if (engineType_ == etString) {
    const std::string text = AsString();
    // Only these four spellings are true; any other text, "yes" included, is false without an
    // error, although SetAsString accepts more words.
    return text == "True" || text == "TRUE" || text == "true" || text == "T";
  }
  return AsLargeInt() != 0;
}

void TEngineField::Clear() {
  WriteValue(nullptr);
}

// Narrow types are range-checked before storing; booleans store any nonzero as 1; dates and times
// take the raw day number or millisecond count, with no shift.
void TEngineField::SetAsLargeInt(std::int64_t v) {
  TValueBuffer value{};
  switch (engineType_) {
    case etSmallInt:
      CheckValueRange(v, INT16_MIN, INT16_MAX, fieldName_);
      StoreI16(value.data(), static_cast<std::int16_t>(v));
      break;
    case etWord:
      CheckValueRange(v, 0, UINT16_MAX, fieldName_);
      StoreU16(value.data(), static_cast<std::uint16_t>(v));
      break;
    case etBoolean:
      StoreU16(value.data(), v != 0 ? 1 : 0);
      break;
    case etInteger:
    case etDate:
    case etTime:
      CheckValueRange(v, INT32_MIN, INT32_MAX, fieldName_);
      StoreI32(value.data(), static_cast<std::int32_t>(v));
      break;
    case etLongWord:
      CheckValueRange(v, 0, UINT32_MAX, fieldName_);
      StoreU32(value.data(), static_cast<std::uint32_t>(v));
      break;
    case etLargeInt:
      StoreI64(value.data(), v);
      break;
    case etFloat:
    case etTimeStamp:
      StoreDouble(value.data(), static_cast<double>(v));
      break;
    case etString:
      // The decimal text goes through SetAsString, which can cut it to the field's size.
      SetAsString(std::to_string(v));
      return;
    default:
      RaiseDataSetError("Field '%s' cannot be modified.", fieldName_);
  }
  WriteValue(value.data());
}

void TEngineField::SetAsInteger(std::int32_t value) {
  SetAsLargeInt(value);
}

// Date and time types go through SetAsDateTime and strings take the FloatText form; other types
// must be finite and are rounded half away from zero, after which SetAsLargeInt range-checks, so
// 70000.4 into an etSmallInt raises.
void TEngineField::SetAsFloat(double v) {
  switch (engineType_) {
    case etFloat: {
      TValueBuffer value{};
      StoreDouble(value.data(), v);
      WriteValue(value.data());
      return;
    }
    case etDate:
    case etTime:
    case etTimeStamp:
      SetAsDateTime(v);
      return;
    case etString:
      SetAsString(FloatText(v));
      return;
    default:
      if (!std::isfinite(v)) RaiseDataSetError("Value out of range for field '%s'", fieldName_);
      SetAsLargeInt(static_cast<std::int64_t>(std::llround(v)));
  }
}

void TEngineField::SetAsDateTime(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 3.0e6) {
    RaiseDataSetError("Value out of range for field '%s'", fieldName_);
  }
  // v = -0.25 gives ms = -kMsPerDay/4 and FloorDiv -1: the day is 1899-12-29 and time is three
  // quarters of a day; v = 1.5 gives 1899-12-31 and half a day.
  const auto ms = static_cast<std::int64_t>(std::llround(v * kMsPerDay));
  const std::int64_t days = FloorDiv(ms, kMsPerDay) + kDayNumberOf18991230;
  const std::int64_t time = ms - FloorDiv(ms, kMsPerDay) * kMsPerDay;
  // Zeros wherever the write reads beyond the stored number.
  TValueBuffer value;
  std::memset(value.data(), 0,
              std::min(value.size(),
                       std::max<std::size_t>(8, static_cast<std::size_t>(physicalSize_))));
  switch (engineType_) {
    case etTime:
      StoreI32(value.data(), static_cast<std::int32_t>(time));
      break;
    case etDate:
      StoreI32(value.data(), static_cast<std::int32_t>(days));
      break;
    case etTimeStamp:
      // Milliseconds from day number 0, the form AsString and AsFloat read back.
      StoreDouble(value.data(), static_cast<double>(days * kMsPerDay + time));
      break;
    default:
      // SetAsFloat sends only date and time types back here, so this cannot loop.
      SetAsFloat(v);
      return;
  }
  WriteValue(value.data());
}

// "True" and "False" are texts AsBoolean reads back as the same value.
void TEngineField::SetAsBoolean(bool v) {
  if (engineType_ == etString) {
    SetAsString(v ? "True" : "False");
    return;
  }
  SetAsLargeInt(v ? 1 : 0);
}

// String fields cut the text to size_ characters without error, so "abcdef" into size 4 stores
// "abcd"; other types parse the text and use the typed setters.
void TEngineField::SetAsString(const std::string& text) {
  if (engineType_ == etString) {
    CheckBound();
    std::uint8_t* record = dataSet_.EditBuffer();
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size_));
    dataSet_.Cursor().PutFieldText(fieldNo_, record, std::string_view(text.data(), n));
    dataSet_.RecordChanged();
    return;
  }
  // For non-string fields empty text stores a null instead of failing to parse.
  if (text.empty()) {
    Clear();
    return;
  }
  double number = 0;
  switch (engineType_) {
    case etBoolean: {
      // The words compare ignoring case, so "yes" and "n" both work.
      const auto is = [&text](const char* word) { return SameNameIgnoringCase(text, word); };
      if (is("TRUE") || is("T") || is("YES") || is("Y")) {
        SetAsBoolean(true);
      } else if (is("FALSE") || is("F") || is("NO") || is("N")) {
        SetAsBoolean(false);
      } else {
        RaiseDataSetError("'%s' is not a valid boolean value", text);
      }
      return;
    }
    case etFloat:
      if (!ParseFloat(text, number)) {
        RaiseDataSetError("'%s' is not a valid floating point value", text);
      }
      SetAsFloat(number);
      return;
    case etDate:
      if (!ParseDate(text, number)) RaiseDataSetError("'%s' is not a valid date", text);
      SetAsDateTime(number);
      return;
    case etTime:
      // For etTime only the fraction of the day is kept.
      if (!ParseTime(text, number)) RaiseDataSetError("'%s' is not a valid time", text);
      SetAsDateTime(number);
      return;
    case etSmallInt:
    case etInteger:
    case etWord:
    case etLongWord:
    case etLargeInt: {
      std::int64_t parsed = 0;
      if (!ParseInteger(text, parsed)) RaiseDataSetError("'%s' is not a valid integer value", text);
      SetAsLargeInt(parsed);
      return;
    }
    default:
      // etTimeStamp, etBcd and other types not listed cannot be set from text.
      RaiseDataSetError("Field '%s' cannot be modified.", fieldName_);
  }
}

std::string TEngineField::DefaultText() const {
  if (IsNumeric() && !displayFormat_.empty()) {
    if (IsNull()) return std::string();
    return FormatNumber(displayFormat_, AsFloat());
  }
  return AsString();
}

std::string TEngineField::DisplayText() const {
  if (OnGetText) {
    std::string text;
    // The handler starts from empty text and supplies the whole result; true asks for display
    // text, while Text passes false.
    OnGetText(const_cast<TEngineField&>(*this), text, true);
    return text;
  }
  return DefaultText();
}

std::string TEngineField::Text() const {
  if (OnGetText) {
    std::string text;
    OnGetText(const_cast<TEngineField&>(*this), text, false);
    return text;
  }
  return AsString();
}

// When no label is set this returns a reference to the field's own name, valid as long as the
// field.
const std::string& TEngineField::DisplayLabel() const {
  return displayLabel_.empty() ? fieldName_ : displayLabel_;
}

int TEngineField::DisplayWidth() const {
  if (displayWidth_ > 0) return displayWidth_;
  // Falls back to the defined size, then to 10 when that is 0 or less.
  return size_ > 0 ? size_ : 10;
}

TAlignment TEngineField::Alignment() const {
  if (alignmentSet_) return alignment_;
  return IsNumeric() ? taRightJustify : taLeftJustify;
}

// Only the first ';' section is used. '0' before the point sets minimum integer digits; after the
// point each placeholder is a decimal and the last '0' sets how many stay; ',' before the point
// turns on groups of three. Text before the placeholders is prefix, text after is suffix. Example:
// "$#,##0.0#" with 1234.5 gives "$1,234.5".
std::string FormatNumber(const std::string& pattern, double value) {
  // Only the first section of a pattern is used for every sign.
  std::string section = pattern.substr(0, pattern.find(';'));
  std::string prefix, suffix;
  int intZeros = 0, fracZeros = 0, fracDigits = 0;
  bool inPlaceholders = false, afterPoint = false, grouping = false, done = false;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    const bool placeholder = c == '0' || c == '#' || ((c == '.' || c == ',') && !done);
    if (c == '\'' || c == '"') {
      const auto close = section.find(c, i + 1);
      const std::string quoted =
          section.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      (inPlaceholders || done ? suffix : prefix) += quoted;
      if (inPlaceholders) done = true;
      i = close == std::string::npos ? section.size() : close;
      continue;
    }
    if (placeholder && !done) {
      inPlaceholders = true;
      if (c == '.') {
        afterPoint = true;
      } else if (c == ',') {
        if (!afterPoint) grouping = true;
      } else if (afterPoint) {
        ++fracDigits;
        if (c == '0') fracZeros = fracDigits;
      } else if (c == '0') {
        ++intZeros;
      }
      continue;
    }
    // Any other character after the placeholders ends them for good, so a later '0' or '#' is
    // copied into the suffix as text.
    if (inPlaceholders) done = true;
    (done ? suffix : prefix) += c;
  }
  // Non-finite values ignore the pattern, prefix and suffix included.
  if (!std::isfinite(value)) return FloatText(value);

  char digits[512];
  // printf rounds the absolute value to fracDigits decimals; the sign is added at the end.
  std::snprintf(digits, sizeof digits, "%.*f", fracDigits, std::fabs(value));
  std::string text = digits;
  std::string intPart = text.substr(0, text.find('.'));
  std::string fracPart = text.find('.') == std::string::npos ? "" : text.substr(text.find('.') + 1);
  // Trailing zeros are trimmed down to fracZeros: "1234.50" with fracZeros 1 keeps "5".
  while (static_cast<int>(fracPart.size()) > fracZeros && !fracPart.empty() &&
         fracPart.back() == '0') {
    fracPart.pop_back();
  }
  // Leading zeros go, then padding restores intZeros digits, so 0 with "#.##" leaves an empty
  // number between prefix and suffix, while "0.00" gives "0.00".
  std::size_t firstDigit = intPart.find_first_not_of('0');
  intPart = firstDigit == std::string::npos ? "" : intPart.substr(firstDigit);
  while (static_cast<int>(intPart.size()) < intZeros) intPart.insert(intPart.begin(), '0');
  if (grouping) {
    // Commas go in from the right every three digits: "1234567" becomes "1,234,567".
    for (int at = static_cast<int>(intPart.size()) - 3; at > 0; at -= 3) {
      intPart.insert(static_cast<std::size_t>(at), 1, ',');
    }
  }
  std::string number = intPart;
  if (!fracPart.empty()) number += "." + fracPart;
  // A minus is shown only when a nonzero digit remains, so -0.004 with "0.00" prints "0.00".
  const bool negative = value < 0 && number.find_first_of("123456789") != std::string::npos;
  return (negative ? "-" : "") + prefix + number + suffix;
}

}  // namespace horvane::engine
