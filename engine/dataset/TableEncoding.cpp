// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/dataset/TableEncoding.h"

#include <algorithm>
#include <cstring>

#include "engine/public/EngineError.h"

namespace horvane::engine {
namespace {

// Out-of-range sizes saturate at 255 instead of wrapping: 300 gives 255, where a plain cast would
// give 44.
std::uint8_t SizeByte(int size) {
  return size >= 0 && size <= 255 ? static_cast<std::uint8_t>(size) : 255;
}

// Splits on ';' and trims spaces (not other whitespace) from each name; empty or all-space names
// are dropped, so "A; B;;C " gives A, B, C.
std::vector<std::string> SplitFieldNames(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // The `<=` bound lets the segment after the last ';' be visited, even when it is empty.
  while (start <= text.size()) {
    // With no further ';', find gives npos, which min turns into the end of the text.
    const std::size_t end = std::min(text.find(';', start), text.size());
    std::string name = text.substr(start, end - start);
    const auto first = name.find_first_not_of(' ');
    if (first != std::string::npos) {
      names.push_back(name.substr(first, name.find_last_not_of(' ') - first + 1));
    }
    start = end + 1;
  }
  return names;
}

}  // namespace

void EncodeFieldDefinition(TFieldDefinition& definition, const std::string& name,
                           TFieldType dataType, int size) {
  // Resetting first leaves Size, Decimals, FieldNo and Required at zero unless set below.
  definition = TFieldDefinition();
  definition.SetName(name);
  const TEngineType type = EngineTypeOf(dataType);
  definition.DataType = type.DataType;
  definition.SubType = type.SubType;
  if (KeepsDeclaredSize(dataType)) definition.Size = SizeByte(size);
  if (dataType == ftBCD) definition.Decimals = SizeByte(size);
}

void EncodeRestructureFieldDefinition(TFieldDefinition& definition,
                                      const TRestructureFieldDef& item) {
  EncodeFieldDefinition(definition, item.Name, item.DataType, item.Size);
  // The clamp comes before narrowing, so 70000 becomes 65535 rather than 4464.
  definition.FieldNo = static_cast<std::uint16_t>(std::clamp(item.FieldNo, 0, 65535));
  definition.Required = item.Required ? 1 : 0;
  definition.SetDefaultValue(item.DefaultValue);
  definition.SetMinValue(item.MinValue);
  definition.SetMaxValue(item.MaxValue);
  definition.SetDescription(item.Description);
  definition.CharCase = item.CharCase;
}

TIndexDefinition EncodeIndexDefinition(const std::string& name, const std::string& fieldNames,
                                       TIndexOptions options, TIndexCompression compression,
                                       const std::vector<TFieldDefinition>& fields) {
  TIndexDefinition definition = EmptyIndexDefinition();
  SetIndexName(definition, name);
  const bool descending = (options & ixDescending) != 0;
  definition.KeyDescending = descending ? 1 : 0;
  // Descending is one flag for the whole index, so every key field gets the same direction.
  std::fill(std::begin(definition.KeyFieldDescending), std::end(definition.KeyFieldDescending),
            descending ? 1 : 0);
  definition.KeyCaseInsensitive = (options & ixCaseInsensitive) != 0 ? 1 : 0;
  definition.KeyUnique = (options & ixUnique) != 0 ? 1 : 0;
  definition.KeyCompression = compression;
  const std::vector<std::string> names = SplitFieldNames(fieldNames);
  // The count keeps the full number of names (capped at 255), while only the first kMaxKeyFields
  // numbers are stored below.
  definition.KeyFieldCount = static_cast<std::uint8_t>(std::min<std::size_t>(names.size(), 255));
  for (std::size_t i = 0; i < names.size() && i < kMaxKeyFields; ++i) {
    const int position = FindFieldByName(fields, names[i]);
    // The stored number is the matched definition's FieldNo, not its position, so FieldNo must
    // already be set in `fields`.
    definition.KeyFields[i] = position < 0 ? 0 : fields[static_cast<std::size_t>(position)].FieldNo;
  }
  return definition;
}

void ArrangeIndexSlots(std::vector<TEncodedIndex> indexes, TTableStructure& structure,
                       const std::string& tableName) {
  const auto primary = std::find_if(indexes.begin(), indexes.end(),
                                    [](const TEncodedIndex& index) { return index.Primary; });
  // Only the first primary found is moved; rotate keeps the others' order, so [A, B, P, C] becomes
  // [P, A, B, C].
  if (primary != indexes.end()) std::rotate(indexes.begin(), primary, primary + 1);

  // Starting from empty slots means no earlier content survives in unused slots.
  structure.Indexes = TTableStructure::EmptyIndexSlots();
  std::size_t next = 0;
  if (!indexes.empty() && indexes.front().Primary) {
    structure.Indexes[kPrimaryIndexSlot] = indexes.front().Definition;
    next = 1;
  }
  const std::size_t secondaries = indexes.size() - next;
  // The limit is checked before any secondary slot is written.
  if (secondaries > static_cast<std::size_t>(kMaxSecondaryIndexes)) {
    RaiseEngineError(kIndexLimits, {tableName});
  }
  for (std::size_t i = 0; i < secondaries; ++i) {
    // Secondaries start at slot 1 whether or not slot 0 holds a primary.
    structure.Indexes[i + 1] = indexes[next + i].Definition;
  }
  structure.SecondaryCount = static_cast<int>(secondaries);
  structure.Indexes[kSysTextSlot] = MakeTextIndexDefinition();
}

}  // namespace horvane::engine
