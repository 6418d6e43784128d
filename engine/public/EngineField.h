// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TEngineField: one field object of a table component (TEngineTable).
//
// A field object gives the program a field of the dataset's active record
// by name: its value in the types the program thinks in (text, integer,
// day fraction), its null state, and how views should show it (label,
// width, alignment, visibility, display format, a display-text handler).
//
// Field objects are persistent: they are made when the table first opens
// (or declared earlier with TEngineTable::AddField) and keep their display
// settings across Close and Open; each Open binds them again to the table's
// field of the same name.
//
// Values are read from the dataset's active record buffer: the current
// record while browsing, the edit buffer while editing or inserting, the
// visited row inside TEngineTable::VisitRecord. Writing needs edit or
// insert state.
//
// Day fractions: a time field reads as the fraction of a day of its
// milliseconds since midnight; a date field as days since 1899-12-30; a
// date-time field as both together.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/public/FieldTypes.h"

namespace horvane::engine {

class TEngineTable;
struct TFieldDefinition;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TEngineField;

// Display-text handler: fills `text` for the field. `displayText` is true
// when the text is for showing, false when it is for editing.
using TFieldGetTextEvent =
    std::function<void(TEngineField& sender, std::string& text, bool displayText)>;

// The value bytes of the field at `slot` in `record`, or null when the
// value is null: a record slot is a flag byte, 1 for a value, then the
// value bytes (a time field's are its milliseconds since midnight, a
// little-endian 32-bit integer).
inline const std::uint8_t* RawValueIn(const std::uint8_t* record, int offset) {
  const std::uint8_t* slot = record + offset;
  return slot[0] == 1 ? slot + 1 : nullptr;
}

class TEngineField {
 public:
  TEngineField(TEngineTable& dataSet, std::string fieldName);
  TEngineField(const TEngineField&) = delete;
  TEngineField& operator=(const TEngineField&) = delete;

  TEngineTable& DataSet() const { return dataSet_; }
  const std::string& FieldName() const { return fieldName_; }
  // 1-based field number in the open table; 0 while unbound.
  int FieldNo() const { return fieldNo_; }
  // The dataset type of the field (ftUnknown while never bound).
  TFieldType DataType() const { return dataType_; }
  // Declared size (strings and byte fields), else 0.
  int Size() const { return size_; }

  // --- values -----------------------------------------------------------
  bool IsNull() const;
  // Text form of the value: strings as stored, numbers in decimal, dates
  // as MM/DD/YYYY, times as HH:MM:SS, "True"/"False"; "" when null.
  std::string AsString() const;
  // Strings are stored as given (cut to the declared size); an empty text
  // clears a non-string field; other types parse the text.
  void SetAsString(const std::string& value);
  std::int32_t AsInteger() const;
  void SetAsInteger(std::int32_t value);
  std::int64_t AsLargeInt() const;
  void SetAsLargeInt(std::int64_t value);
  double AsFloat() const;
  void SetAsFloat(double value);
  // Day fractions for date, time and date-time fields; same as AsFloat
  // for numbers.
  double AsDateTime() const;
  void SetAsDateTime(double value);
  bool AsBoolean() const;
  void SetAsBoolean(bool value);
  // Makes the field null.
  void Clear();
  // The value in `record`, a record of the open table as
  // TEngineTable::VisitRecords hands them out, as AsLargeInt would read it
  // there (a time field: its milliseconds since midnight); false, and
  // `value` left alone, when it is null.
  bool LargeIntIn(const std::uint8_t* record, std::int64_t& value) const;
  // Where the field's value lies in the records VisitRecords hands out, for
  // walks that read one field of a million records and cannot afford a
  // call per read (RawValueIn). Raises for the auto-increment field, whose
  // value lies elsewhere.
  struct TRawSlot {
    int Offset = 0;  // the null flag; the value bytes follow it
    int Size = 0;    // value bytes (a string's text is zero-padded to them)
  };
  TRawSlot RawSlot() const;

  // --- display ----------------------------------------------------------
  // The text views show: OnGetText's answer when a handler is set, else the
  // value formatted with DisplayFormat (numbers) or AsString.
  std::string DisplayText() const;
  // The text for editing: OnGetText with displayText false, else AsString.
  std::string Text() const;

  // Defaults to the field name.
  const std::string& DisplayLabel() const;
  void SetDisplayLabel(const std::string& label) { displayLabel_ = label; }
  // Characters; defaults to the declared size of strings, else 10.
  int DisplayWidth() const;
  void SetDisplayWidth(int width) { displayWidth_ = width; }
  // Defaults to right for numbers, left for everything else.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment alignment) { alignment_ = alignment, alignmentSet_ = true; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // A number pattern for numeric fields: "0" a digit always shown, "#" a
  // digit shown when significant, "." the decimal point, "," thousands
  // grouping; other characters (or quoted text) stand as they are.
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& format) { displayFormat_ = format; }

  TFieldGetTextEvent OnGetText;

 private:
  friend class TEngineTable;

  // Binds to field `fieldNo` of the open table, described by the open
  // cursor's own `definition` (it stays in place until the cursor closes).
  void Bind(int fieldNo, const TFieldDefinition& definition);
  void Unbind() { fieldNo_ = 0, definition_ = nullptr; }

  // The raw value bytes where they lie in the active buffer (no copy: the
  // readers only look); `isNull` tells whether the field is null.
  const std::uint8_t* ValueBytes(bool& isNull) const;
  // AsLargeInt of the raw value bytes of a value that is not null.
  std::int64_t LargeIntOfValue(const std::uint8_t* value) const;
  // Writes raw value bytes (null for none) into the edit buffer.
  void WriteValue(const std::uint8_t* value);
  void CheckBound() const;
  bool IsNumeric() const;
  std::string DefaultText() const;

  TEngineTable& dataSet_;
  std::string fieldName_;
  int fieldNo_ = 0;
  // Where a read finds the value, without asking the cursor by number.
  const TFieldDefinition* definition_ = nullptr;
  TFieldType dataType_ = ftUnknown;
  int size_ = 0;
  int physicalSize_ = 0;
  std::uint8_t engineType_ = 0;

  std::string displayLabel_;
  int displayWidth_ = 0;
  TAlignment alignment_ = taLeftJustify;
  bool alignmentSet_ = false;
  bool visible_ = true;
  std::string displayFormat_;
};

// Formats `value` with a number pattern as described at DisplayFormat.
std::string FormatNumber(const std::string& pattern, double value);

// The dataset type that stands for an engine type and subtype.
TFieldType FieldTypeOf(std::uint8_t dataType, std::uint8_t subType);

}  // namespace horvane::engine
