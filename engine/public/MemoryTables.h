// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Memory tables as a whole, by name: the file-level work a caller outside
// the engine needs beside the table component.
//
// A memory table lives in the engine's process-wide file list from its
// creation until it is deleted; its data, index and blob files take their
// names from the table name (see TEngineTable).

#include <string>

namespace horvane::engine {

// True while the memory table's data file exists.
bool MemoryTableExists(const std::string& tableName);

// Gives the memory table `from` the name `to` by renaming its files, so
// that a large table is never copied. Both names must be closed and `to`
// must not exist. False when a file could not be renamed; the files renamed
// before the failure then already carry the new name, and the caller drops
// both tables.
bool RenameMemoryTable(const std::string& from, const std::string& to);

}  // namespace horvane::engine
