// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Restructuring a table: changing its fields, indexes and header settings
// while keeping its records.
//
// The cheapest way that gives the new structure is taken:
//   full rebuild     the record layout or collation changes (fields, their
//                    types, sizes, flags or validity texts; language, sort,
//                    encryption; the blob block size of a table with blobs):
//                    every record is copied into a new table, which then
//                    takes the old one's place;
//   index rebuild    only indexes change: changed indexes get new keys
//                    from the records in place;
//   definitions only names, descriptions or header values change.
// A new name or description alone never copies a record. The blob block
// size only matters when the table has blob fields; a table without them
// keeps the block size it was created with.
//
// Losses (records or values that do not fit the new structure) are told to
// the data-lost handler; without one the restructure goes on and drops
// them. A restructure stopped by the handler leaves the table as it was and
// raises the error behind the loss that stopped it.

#include "engine/public/DataLoss.h"
#include "engine/storage/TableCreate.h"

namespace horvane::engine {

enum class TRestructureKind { FullRebuild, IndexRebuild, DefinitionsOnly };

// 10031 while any cursor has the table open, 10253 / 11013 for the access,
// 11010 when the table does not exist, then the structure checks of table
// creation. Answers which way was taken.
TRestructureKind EngineRestructureTable(const TTableAccess& access, TTableStructure structure,
                                        const TTableParameters& parameters,
                                        const TDataLostEvent& onDataLost = {},
                                        const TRestructureProgressEvent& onProgress = {});

}  // namespace horvane::engine
