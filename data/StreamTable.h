// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The document container "Stream.DAT": one record whose blobs carry the
// time card table's image, the employee list, the settings lines and the
// pay data.
//
// It exists only while a document is saved or loaded: each save and each
// load creates it and drops it again.
#pragma once

#include <string>
#include <string_view>

#include "data/DM.h"
#include "engine/public/EngineTable.h"

namespace horvane {

inline constexpr std::string_view kPayEndingDateField = "Pay Period Ending Date";
inline constexpr std::string_view kTrxBlobField = "Trx Stream Blob";
inline constexpr std::string_view kEmplBlobField = "Empl Stream Blob";
inline constexpr std::string_view kSettingsBlobField = "Settings Stream Blob";
// The pay data (PayBlob.h); empty in a document without them.
inline constexpr std::string_view kDescBlobField = "Desc Stream Blob";

// Creates the memory table "Stream.DAT", or a container of that structure
// named `tableName`, dropping a leftover of an earlier save or load first.
void CreateStreamTable(std::string_view tableName = kStreamTable);

// Closes `streamTab` and deletes the table it names; never raises, so that
// it can run on every way out of a save or a load.
void DropStreamTable(engine::TEngineTable& streamTab);

// Deletes a memory table if it exists; never raises.
void DropMemoryTable(const std::string& tableName);

// Empty when the open `table` has the fields of "Stream.DAT", else what
// differs.
std::string CheckStreamTableFields(engine::TEngineTable& table);

// Empty when the open `table` has the fields and indexes of the time card
// table, else what differs.
std::string CheckTimeCardStructure(engine::TEngineTable& table);

}  // namespace horvane
