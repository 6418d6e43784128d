// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/DataDirectory.h"

#include "engine/public/Collation.h"
#include "engine/public/EngineError.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/FileList.h"

namespace horvane::engine {
namespace {

// Strips only space characters from both ends, not tabs. An empty or all-space name gives the
// empty string, because find_first_not_of answers npos. For example "  Orders " gives begin 2 and
// last non-space 7, so 6 characters: "Orders".
std::string Trim(const std::string& text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

}  // namespace

// A suffix ".dat" in any case is cut off before the three extensions are added, so "orders.dat"
// and "orders" both give orders.DAT, orders.IDX and orders.BLB. A trimmed name shorter than four
// characters is never tested for the suffix.
TTableFileNames GetTableFileNames(const std::string& tableName) {
  std::string base = Trim(tableName);
  if (base.size() >= 4 &&
      SameNameIgnoringCase(std::string_view(base).substr(base.size() - 4), ".DAT")) {
    base.resize(base.size() - 4);
  }
  return TTableFileNames{base + ".DAT", base + ".IDX", base + ".BLB"};
}

TDataDirectory& TDataDirectory::Instance() {
  // Tables still open at exit close their files as the directory goes, so
  // the file list must outlive it. Statics die in the reverse order of their
  // construction: the list is made first.
  TFileList::Instance();
  // A function-local static is built once, on the first call, and C++ makes that first
  // construction thread-safe.
  static TDataDirectory directory;
  return directory;
}

// Both spellings of a table name pass through GetTableFileNames first, so "Orders" and
// "Orders.DAT" give the same key. The prefix keeps a memory table and a disk table of the same
// name apart.
std::string TDataDirectory::KeyOf(const std::string& tableName, bool inMemory) {
  return (inMemory ? "M:" : "D:") + NameKey(GetTableFileNames(tableName).Data);
}

// Only looks the table up and leaves the cursor count alone. The pointer stays usable only until
// the last cursor releases the table, because ReleaseTable then destroys the object.
TDataTable* TDataDirectory::FindOpenTable(const std::string& tableName, bool inMemory) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  const auto it = open_.find(KeyOf(tableName, inMemory));
  return it == open_.end() ? nullptr : it->second.get();
}

TDataTable* TDataDirectory::AcquireTable(const std::string& tableName, bool inMemory,
                                         bool exclusive, bool readOnly) {
  // The lookup and the insert run under one lock, so two threads opening the same name cannot
  // create two table objects.
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  const std::string key = KeyOf(tableName, inMemory);
  const auto it = open_.find(key);
  if (it != open_.end()) {
    TDataTable* table = it->second.get();
    // A joining cursor is refused when it asks for exclusive use or when the first opener did. Its
    // readOnly flag is not compared with how the table was opened.
    if (exclusive || table->Exclusive()) RaiseEngineError(kAccessDenied, {tableName});
    table->AttachCursor();
    return table;
  }
  // The table is opened before it enters the map. If Open raises, the unique_ptr frees the object
  // and no entry is left behind.
  auto table = std::make_unique<TDataTable>(tableName, inMemory);
  table->Open(exclusive, readOnly, true);
  table->AttachCursor();
  TDataTable* result = table.get();
  open_.emplace(key, std::move(table));
  return result;
}

void TDataDirectory::ReleaseTable(TDataTable* table) {
  if (table == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  table->DetachCursor();
  // Other cursors still use the table, so it stays open and stays in the map.
  if (table->CursorCount() > 0) return;
  const std::string key = KeyOf(table->Name(), table->InMemory());
  const auto it = open_.find(key);
  // The entry is dropped only when the key still maps to this very object; otherwise the call ends
  // here.
  if (it == open_.end() || it->second.get() != table) return;
  // The table leaves the map before Close runs. If Close raises, the entry is already gone and the
  // object is deleted as the exception unwinds.
  std::unique_ptr<TDataTable> owned = std::move(it->second);
  open_.erase(it);
  owned->Close();
}

bool TDataDirectory::DataTableExists(const std::string& tableName, bool inMemory) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  // An open table counts as existing whether or not the file list shows its data file.
  if (open_.count(KeyOf(tableName, inMemory)) != 0) return true;
  return TFileList::Instance().FileExists(GetTableFileNames(tableName).Data, inMemory);
}

void TDataDirectory::DeleteDataTable(const std::string& tableName, bool inMemory) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  // Deleting is refused while any cursor holds the table.
  if (open_.count(KeyOf(tableName, inMemory)) != 0) RaiseEngineError(kTableInUse, {tableName});
  const TTableFileNames names = GetTableFileNames(tableName);
  TFileList& files = TFileList::Instance();
  // The files are deleted in data, index, blob order, and missing ones are skipped. A failing
  // delete answers a negative code, whose negation is raised; files deleted before it stay
  // deleted.
  for (const std::string* name : {&names.Data, &names.Index, &names.Blob}) {
    if (!files.FileExists(*name, inMemory)) continue;
    const int code = files.DeleteFile(*name, inMemory);
    if (code < 0) RaiseEngineError(-code, {tableName});
  }
}

}  // namespace horvane::engine
