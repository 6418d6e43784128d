// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Turning the table component's definition lists (dataset field types,
// index options, field names) into the engine's stored field definitions
// and index descriptor slots.

#include <string>
#include <vector>

#include "engine/public/EngineTableDefs.h"
#include "engine/storage/FieldDefinition.h"
#include "engine/storage/IndexDefinition.h"
#include "engine/storage/TableCreate.h"

namespace horvane::engine {

// Zero-fills the definition, stores the name (cut to 30 characters) and the
// engine type of the dataset type; the declared size goes to Size for
// strings, bytes, varbytes and fixed chars, to Decimals for BCD, and is
// dropped otherwise. A size that does not fit a byte is kept out of range
// (255) so that the field checks refuse it instead of a wrapped value
// passing them.
void EncodeFieldDefinition(TFieldDefinition& definition, const std::string& name,
                           TFieldType dataType, int size);

// EncodeFieldDefinition plus the restructure item's number, required flag,
// texts (each cut to 50 characters) and case conversion.
void EncodeRestructureFieldDefinition(TFieldDefinition& definition,
                                      const TRestructureFieldDef& item);

// An index as the engine stores it. The ";"-separated field names become
// field numbers looked up in `fields` (0 for a name that names no field,
// which the index checks refuse); more than 16 names keep their count so
// that the checks refuse them too.
TIndexDefinition EncodeIndexDefinition(const std::string& name, const std::string& fieldNames,
                                       TIndexOptions options, TIndexCompression compression,
                                       const std::vector<TFieldDefinition>& fields);

// An encoded index and whether it is the primary one.
struct TEncodedIndex {
  TIndexDefinition Definition;
  bool Primary = false;
};

// Places indexes into the structure's slots: a primary index listed later
// is moved first (the others keep their order); a first primary index
// fills slot 0 and the rest slots 1..n, otherwise slot 0 stays empty and
// all of them take slots 1..n. Slot 32 gets "Sys Text". More than 30
// secondary indexes raise 9487.
void ArrangeIndexSlots(std::vector<TEncodedIndex> indexes, TTableStructure& structure,
                       const std::string& tableName);

}  // namespace horvane::engine
