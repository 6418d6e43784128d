// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/MemoryTables.h"

#include "engine/storage/DataDirectory.h"
#include "engine/storage/FileList.h"

namespace horvane::engine {

bool MemoryTableExists(const std::string& tableName) {
  return TFileList::Instance().FileExists(GetTableFileNames(tableName).Data, true);
}

bool RenameMemoryTable(const std::string& from, const std::string& to) {
  const TTableFileNames source = GetTableFileNames(from);
  const TTableFileNames target = GetTableFileNames(to);
  TFileList& files = TFileList::Instance();
  if (files.RenameFile(source.Data, target.Data, true) != 0) return false;
  if (files.RenameFile(source.Index, target.Index, true) != 0) return false;
  // Only a table with blob fields has a blob file.
  return !files.FileExists(source.Blob, true) ||
         files.RenameFile(source.Blob, target.Blob, true) == 0;
}

}  // namespace horvane::engine
