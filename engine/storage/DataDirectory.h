// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TDataDirectory: the process-wide directory of open tables.
//
// Every cursor on a table shares one TDataTable object: the first cursor
// that opens a table makes and opens it, later cursors join it, and the
// last cursor to leave closes it. Tables are found by the name of their
// data file, compared ignoring case, in two separate name spaces: memory
// tables and disk tables.
//
// A table's three files take their names from the table name (trimmed):
// an extension ".DAT" (any case) is replaced by ".DAT", ".IDX" and ".BLB";
// any other name gets those extensions appended.

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace horvane::engine {

class TDataTable;

struct TTableFileNames {
  std::string Data;
  std::string Index;
  std::string Blob;
};

TTableFileNames GetTableFileNames(const std::string& tableName);

class TDataDirectory {
 public:
  static TDataDirectory& Instance();

  // The open table object, or null when no cursor has the table open.
  TDataTable* FindOpenTable(const std::string& tableName, bool inMemory);
  // Joins the open table or opens it (checking its headers) for a cursor.
  // An exclusive request, or a table held exclusively, is refused with
  // 11013 while another cursor has the table open.
  TDataTable* AcquireTable(const std::string& tableName, bool inMemory, bool exclusive,
                           bool readOnly);
  // The cursor leaves; the last one closes the table (flushing it).
  void ReleaseTable(TDataTable* table);

  // True when the table is open or its data file exists.
  bool DataTableExists(const std::string& tableName, bool inMemory);
  // Deletes the three files; 10031 while a cursor has the table open.
  void DeleteDataTable(const std::string& tableName, bool inMemory);

 private:
  TDataDirectory() = default;
  static std::string KeyOf(const std::string& tableName, bool inMemory);

  std::recursive_mutex mutex_;
  std::map<std::string, std::unique_ptr<TDataTable>> open_;
};

}  // namespace horvane::engine
