// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Verification and normalisation of a parsed filter against its table.
//
// Verification resolves every field reference by name (ignoring case),
// gives every node its engine type, checks that the operands of each
// operator can meet, turns a string constant compared with a date, time or
// timestamp value into that type, and makes a lone boolean field in a
// boolean place into "field = TRUE". The whole expression must be boolean.
//
// Normalisation then turns every comparison that has its field on the right
// and a constant on the left around, mirroring the operator, so that the
// executable form only needs to know "field op constant".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/filter/ExpToken.h"

namespace horvane::engine {

struct TFieldDefinition;

// What a filter needs to know of one field of its table.
struct TFilterField {
  std::string Name;
  int FieldNo = 0;
  std::uint8_t DataType = 0;
  std::uint8_t SubType = 0;
  std::uint8_t PhysicalSize = 0;
  // Byte offset of the field's slot (null flag, then value bytes); 5 for
  // the autoinc field, whose value is the record ID and has no flag.
  std::uint16_t Offset = 0;
  bool AutoInc() const;
};

// The table a filter is compiled against.
struct TFilterTable {
  std::string TableName;
  std::uint16_t LanguageID = 0;
  std::uint16_t SortID = 0;
  std::vector<TFilterField> Fields;

  // The field of that name ignoring case; null when there is none.
  const TFilterField* Find(const std::string& name) const;
  const TFilterField& Field(int fieldNo) const { return Fields.at(fieldNo - 1); }

  void AddField(const TFieldDefinition& definition);
};

// Raises EFilterDetail on every failure. May replace `root` (a lone boolean
// field becomes a comparison).
void VerifyFilter(TExpTokenPtr& root, const TFilterTable& table);

void NormalizeFilter(TExpToken& root);

// True when the subtree refers to no field: its value is the same for every
// record.
bool IsConstantExpression(const TExpToken& node);

}  // namespace horvane::engine
