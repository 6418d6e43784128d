// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/FieldDefinition.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/public/Collation.h"
#include "engine/public/EngineError.h"
#include "engine/storage/FieldValue.h"

namespace horvane::engine {
namespace {

// Only spaces are trimmed; tabs and other blanks stay part of the name.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The key for name equality; trimming first means surrounding blanks never make two names differ.
std::string FoldName(std::string_view name) {
  return NameKey(TrimBlanks(name));
}

// A letter of the single-byte character set, after upper-casing.
bool IsLetter(std::uint8_t c) {
  // Tested on the first byte of the folded key; bytes from 0xC0 up count as letters except the two
  // listed.
  if (c >= 'A' && c <= 'Z') return true;
  if (c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F) return true;
  return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

bool ValidityTextsValid(const TFieldDefinition& definition) {
  // TextToFieldValue zeroes PhysicalSize bytes, at most 255, so 256 bytes of scratch always
  // suffice; PhysicalSize must be set before this is called.
  std::uint8_t scratch[256];
  for (const std::string& text :
       {definition.GetDefaultValue(), definition.GetMinValue(), definition.GetMaxValue()}) {
    if (!text.empty() && !TextToFieldValue(definition, text, scratch)) return false;
  }
  return true;
}

}  // namespace

std::string GetShortString(const std::uint8_t* slot, std::size_t slotSize) {
  // Capping the length means a damaged length byte of 255 in a 31-byte slot yields only 30
  // characters, never a read past the slot.
  const std::size_t length = std::min<std::size_t>(slot[0], slotSize - 1);
  return std::string(reinterpret_cast<const char*>(slot + 1), length);
}

void SetShortString(std::uint8_t* slot, std::size_t slotSize, std::string_view text) {
  const std::size_t length = std::min(text.size(), slotSize - 1);
  // The whole slot is zeroed first, so a shorter text leaves no stale bytes behind it.
  std::memset(slot, 0, slotSize);
  slot[0] = static_cast<std::uint8_t>(length);
  std::memcpy(slot + 1, text.data(), length);
}

bool SameFieldName(std::string_view a, std::string_view b) {
  return SameNameIgnoringCase(TrimBlanks(a), TrimBlanks(b));
}

int FindFieldByName(std::span<const TFieldDefinition> definitions, std::string_view name) {
  const std::string wanted = FoldName(name);
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    if (FoldName(definitions[i].GetName()) == wanted) return static_cast<int>(i);
  }
  return -1;
}

void UpdateFieldSize(TFieldDefinition& definition) {
  // Size is at most 255, so the widest result (etString, 256) cannot occur
  // for a validated definition; clamp so a damaged one cannot wrap.
  definition.PhysicalSize = static_cast<std::uint8_t>(
      std::min(PhysicalSizeOf(definition.DataType, definition.Size), 255));
}

void UpdateFieldDecimals(TFieldDefinition& definition) {
  definition.PhysicalDecimals = definition.Decimals;
}

int GetIndexedSize(const TFieldDefinition& definition) {
  return definition.DataType == etBcd ? 8 : definition.PhysicalSize;
}

// Two passes: the first validates and normalises each definition in order and raises at the first
// fault; the second lays out the slots once every PhysicalSize is known.
int AssignFieldOffsets(std::span<TFieldDefinition> definitions, const std::string& tableName) {
  std::vector<std::string> folded;
  folded.reserve(definitions.size());
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    TFieldDefinition& definition = definitions[i];
    definition.SetName(TrimBlanks(definition.GetName()));  // also cuts to 30 characters
    const std::vector<std::string> context{definition.GetName(), tableName};
    const std::string key = FoldName(definition.GetName());
    // Keys are compared only with earlier fields, so a duplicate name is reported against the
    // later of the two fields.
    if (key.empty() || !IsLetter(static_cast<std::uint8_t>(key[0])) ||
        std::find(folded.begin(), folded.end(), key) != folded.end()) {
      RaiseEngineError(kInvalidFieldName, context);
    }
    folded.push_back(key);
    for (std::size_t j = 0; j < i; ++j) {
      if (definitions[j].FieldNo == definition.FieldNo) {
        RaiseEngineError(kInvalidFieldDefinition, context);
      }
    }
    if (definition.DataType == etNone) RaiseEngineError(kInvalidFieldDefinition, context);
    if (HasDeclaredSize(definition.DataType)) {
      if (definition.Size > kMaxDeclaredSize) RaiseEngineError(kInvalidFieldDefinition, context);
    } else {
      definition.Size = 0;
    }
    // Decimals are cleared before UpdateFieldDecimals copies them, and PhysicalSize is set before
    // ValidityTextsValid parses the texts with it.
    if (definition.DataType != etBcd) definition.Decimals = 0;
    UpdateFieldSize(definition);
    UpdateFieldDecimals(definition);
    if (!ValidityTextsValid(definition)) RaiseEngineError(kInvalidValidityCheck, context);
  }

  // Slots start after the record header, and each takes PhysicalSize plus one byte: with fields of
  // 4 and 8 bytes, they sit at 9 and 14, and the record size is 23.
  int offset = kRecordHeaderSize;
  for (auto& definition : definitions) {
    if (definition.IsAutoInc()) {
      // The autoinc field gets the fixed Offset 5 and adds nothing to the record size.
      definition.Offset = 5;
      continue;
    }
    // Stopping once past the limit keeps the uint16 cast from wrapping; the check after the loop
    // then raises.
    if (offset > kRecordSizeLimit) break;  // reported below; Offset must not wrap
    definition.Offset = static_cast<std::uint16_t>(offset);
    offset += definition.PhysicalSize + 1;
  }
  if (offset > kRecordSizeLimit) RaiseEngineError(kMaxRecordSize, {tableName});
  return offset;
}

// Mirrors AssignFieldOffsets but rejects where that one normalises: names over 30 characters, a
// non-zero Size for a type without a declared size, and Decimals on a non-BCD type all answer
// false. Only PhysicalSize and PhysicalDecimals are written.
bool StoredDefinitionsValid(std::span<TFieldDefinition> definitions, int recordSize) {
  std::vector<std::string> folded;
  folded.reserve(definitions.size());
  int offset = kRecordHeaderSize;
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    TFieldDefinition& definition = definitions[i];
    UpdateFieldSize(definition);
    UpdateFieldDecimals(definition);
    const std::string name = definition.GetName();
    const std::string key = FoldName(name);
    if (key.empty() || !IsLetter(static_cast<std::uint8_t>(key[0])) ||
        name.size() > static_cast<std::size_t>(kMaxFieldNameLength) ||
        std::find(folded.begin(), folded.end(), key) != folded.end()) {
      return false;
    }
    folded.push_back(key);
    for (std::size_t j = 0; j < i; ++j) {
      if (definitions[j].FieldNo == definition.FieldNo) return false;
    }
    if (definition.DataType == etNone) return false;
    if (HasDeclaredSize(definition.DataType) ? definition.Size > kMaxDeclaredSize
                                             : definition.Size != 0) {
      return false;
    }
    if (!ValidityTextsValid(definition)) return false;
    if (definition.DataType != etBcd && definition.Decimals != 0) return false;
    if (definition.IsAutoInc()) {
      if (definition.Offset != 5) return false;
    } else {
      if (definition.Offset != offset) return false;
      offset += definition.PhysicalSize + 1;
    }
    // Field numbers must run 1, 2, 3… in stored order, not merely be unique.
    if (definition.FieldNo != i + 1) return false;
  }
  // The running offset must land exactly on the stored record size, so a gap or overlap anywhere
  // fails.
  return offset == recordSize;
}

}  // namespace horvane::engine
