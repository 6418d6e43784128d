// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/IndexFile.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"

namespace horvane::engine {
TIndexFile::TIndexFile(std::string fileName, bool inMemory, bool exclusive, bool readOnly)
    : TFileHandler(std::move(fileName), inMemory, exclusive, readOnly) {
  std::memset(&header_, 0, sizeof header_);
}

// Destruction only syncs under write-behind; with eager flushes, whatever was not flushed is
// simply dropped along with the page objects.
TIndexFile::~TIndexFile() {
  // Flushed changes still waiting in write-behind belong on the file.
  if (writeBehind_ && IsOpen()) {
    try {
      SyncFile();
    } catch (const EEngineError&) {
      // A destructor cannot report; the table's own close reports errors.
    }
  }
}

// Every engine error from this object carries the table name as its only argument, so callers need
// pass just the code.
void TIndexFile::Raise(int code) const {
  RaiseEngineError(code, {TableName()});
}

// Range-checks the slot before giving write access, so setters raise kIndexPagesCorrupt instead of
// indexing past Indexes.
TIndexDefinition& TIndexFile::MutableDefinition(int slot) {
  CheckSlot(slot);
  return header_.Indexes[slot];
}

// --- creation and definitions ------------------------------------------------

void TIndexFile::CreateFile() {
  // Old cached pages describe a different file, so they are dropped, and any header a write-behind
  // flush left pending is discarded rather than written over the new file.
  TFileHandler::CreateFile();
  FreePageBuffers();
  headerPending_ = false;
  std::memset(&header_, 0, sizeof header_);
  header_.Version = kIndexFileVersion;
  // Offset 0 holds the header and page N sits at N * kIndexPageSize, so page numbers start at 1
  // and the next page appended is page 1.
  header_.NextEndingPageNumber = 1;
  TIndexDefinition& deleted = header_.Indexes[kSysDeletedSlot];
  SetIndexName(deleted, kSysDeletedName);
  deleted.KeySize = kSysDeletedKeySize;
  TIndexDefinition& text = header_.Indexes[kSysTextSlot];
  SetIndexName(text, kSysTextName);
  text.KeySize = kSysTextKeySize;
  text.KeyCompression = icFull;
  header_.ActualRecordCount = 0;
  // Only marked changed: the first FlushPageBuffers writes this header, with the stamp advanced
  // from 0 to 1.
  MarkHeaderChanged();
}

void TIndexFile::AddPrimaryIndex(const TIndexDefinition& definition) {
  TIndexDefinition& slot = header_.Indexes[kPrimaryIndexSlot];
  // Either a field count or a key size means slot 0 is taken; Raise never returns, so the checks
  // below only run for a free slot.
  if (slot.KeyFieldCount != 0 || slot.KeySize != 0) Raise(kPrimaryIndexExists);
  if (definition.KeyFieldCount > kMaxKeyFields) Raise(kIndexLimits);
  // No key fields: the table gets no primary index, and slot 0 keeps its empty descriptor.
  if (definition.KeyFieldCount == 0) {
    SetNoPrimaryIndex(true);
    return;
  }
  // Starts from an empty descriptor, so the name stays empty (CheckHeader requires NameLength 0
  // here) and page numbers start at 0; KeyUnique is forced to 1 whatever the caller passed.
  slot = EmptyIndexDefinition();
  slot.KeySize = definition.KeySize;
  slot.KeyDescending = definition.KeyDescending;
  slot.KeyCaseInsensitive = definition.KeyCaseInsensitive;
  slot.KeyUnique = 1;
  slot.KeyCompression = definition.KeyCompression;
  slot.NoKeyCounts = definition.NoKeyCounts;
  slot.KeyFieldCount = definition.KeyFieldCount;
  std::memcpy(slot.KeyFieldDescending, definition.KeyFieldDescending,
              sizeof slot.KeyFieldDescending);
  std::memcpy(slot.KeyFields, definition.KeyFields, sizeof slot.KeyFields);
  SetNoPrimaryIndex(false);
  MarkHeaderChanged();
}

int TIndexFile::AddSecondaryIndex(const TIndexDefinition& definition) {
  const std::string name = GetIndexName(definition);
  const std::string table = TableName();
  // The limits are checked before the name, so a table at its index limit reports kIndexLimits
  // even for a blank or duplicate name.
  if (header_.IndexCount >= kMaxSecondaryIndexes || definition.KeyFieldCount > kMaxKeyFields) {
    Raise(kIndexLimits);
  }
  if (name.find_first_not_of(" \t") == std::string::npos) Raise(kMissingIndexName);
  if (!ValidIndexNameStart(name)) RaiseEngineError(kInvalidIndexName, {name, table});
  // Secondary slots in use are always 1..IndexCount, so this compares the new name against each
  // existing secondary name.
  for (int s = 1; s <= header_.IndexCount; ++s) {
    if (SameIndexName(GetIndexName(header_.Indexes[s]), name)) {
      RaiseEngineError(kDuplicateIndexName, {name, table});
    }
  }
  // Slot 0 is the primary, so with 2 secondary indexes the new one goes in slot 3 and IndexCount
  // becomes 3.
  const int slot = header_.IndexCount + 1;
  TIndexDefinition& target = header_.Indexes[slot];
  target = EmptyIndexDefinition();
  SetIndexName(target, name);
  target.KeySize = definition.KeySize;
  target.KeyDescending = definition.KeyDescending;
  target.KeyCaseInsensitive = definition.KeyCaseInsensitive;
  target.KeyUnique = definition.KeyUnique;
  target.KeyCompression = definition.KeyCompression;
  target.NoKeyCounts = definition.NoKeyCounts;
  target.Temporary = definition.Temporary;
  target.KeyFieldCount = definition.KeyFieldCount;
  std::memcpy(target.KeyFieldDescending, definition.KeyFieldDescending,
              sizeof target.KeyFieldDescending);
  std::memcpy(target.KeyFields, definition.KeyFields, sizeof target.KeyFields);
  header_.IndexCount = static_cast<std::uint8_t>(slot);
  // Drops any pages still cached under this slot number, so none left from an earlier index in the
  // same slot are served for the new one.
  ClearCache(slot);
  MarkHeaderChanged();
  return slot;
}

void TIndexFile::SetIndexDefinition(int slot, const TIndexDefinition& definition) {
  TIndexDefinition& target = MutableDefinition(slot);
  target = definition;
  // The old tree's pages are no longer reachable from this slot; the index starts with no root,
  // free chain or data pages, and its cached pages are dropped below.
  target.RootPageNumber = 0;
  target.NextFreePageNumber = 0;
  target.DataRootPageNumber = 0;
  ClearCache(slot);
  MarkHeaderChanged();
}

void TIndexFile::DeleteTemporaryIndexes() {
  // Walking down from the top keeps the shifting safe: a slot is only ever filled from a higher
  // one that was already checked. With IndexCount 3 and slot 2 temporary, slot 3 moves to 2, slot
  // 3 is emptied and IndexCount becomes 2.
  for (int slot = header_.IndexCount; slot >= 1; --slot) {
    if (header_.Indexes[slot].Temporary == 0) continue;
    ClearCache(slot);
    // Later slots move down so that slots 1..IndexCount stay in use.
    for (int s = slot; s < header_.IndexCount; ++s) {
      header_.Indexes[s] = header_.Indexes[s + 1];
      // Caches and comparers travel with their descriptors, so after the loop the emptied cache
      // from ClearCache ends up in the last slot.
      std::swap(caches_[s], caches_[s + 1]);
      std::swap(comparers_[s], comparers_[s + 1]);
    }
    header_.Indexes[header_.IndexCount] = EmptyIndexDefinition();
    comparers_[header_.IndexCount] = nullptr;
    header_.IndexCount = static_cast<std::uint8_t>(header_.IndexCount - 1);
    MarkHeaderChanged();
  }
}

int TIndexFile::FindIndexSlot(std::string_view name) const {
  // A blank name means the primary index, or -1 when the table was set up without one.
  if (name.find_first_not_of(" \t") == std::string_view::npos) {
    return GetNoPrimaryIndex() ? -1 : kPrimaryIndexSlot;
  }
  // Clamped to 30 so that a damaged IndexCount cannot make the loop read into or past the system
  // slots.
  const int count = std::min<int>(header_.IndexCount, kMaxSecondaryIndexes);
  for (int slot = 1; slot <= count; ++slot) {
    if (SameIndexName(GetIndexName(header_.Indexes[slot]), name)) return slot;
  }
  // System index names are matched after the secondary ones, so a secondary index with the same
  // name wins.
  for (int slot : {kSysDeletedSlot, kSysTextSlot}) {
    if (SameIndexName(GetIndexName(header_.Indexes[slot]), name)) return slot;
  }
  return -1;
}

// --- header ------------------------------------------------------------------

void TIndexFile::ReadHeader() {
  TIndexHeader fresh;
  // The header is read into a local copy first, so a short read raises kHeaderCorrupt with the
  // in-memory header left unchanged.
  const std::int64_t got = ReadAt(0, &fresh, sizeof fresh, true);
  if (got != static_cast<std::int64_t>(sizeof fresh)) Raise(kHeaderCorrupt);
  header_ = fresh;
  headerChanged_ = false;
  headerPending_ = false;
}

void TIndexFile::WriteHeader(bool force) {
  if (!force && !headerChanged_) return;
  // The stamp moves on each written header, forced or not; CheckForChanges in other file objects
  // compares it to notice this write.
  header_.LastUpdateStamp = WrappingAdd(header_.LastUpdateStamp, 1);
  // Records in the file whether this write carried changes, then clears the in-memory flag.
  header_.HeaderChanged = headerChanged_ ? 1 : 0;
  headerChanged_ = false;
  if (writeBehind_) {
    // Under write-behind the header is only copied; SyncFile writes pendingHeader_, so later
    // changes to header_ do not leak into that write.
    pendingHeader_ = header_;
    headerPending_ = true;
  } else {
    WriteAt(0, &header_, sizeof header_);
    headerPending_ = false;
  }
}

bool TIndexFile::CheckForChanges() {
  // While a settled header waits to be written, the file is behind us by
  // design; write-behind is for files no other writer shares.
  if (headerPending_) return false;
  std::uint8_t stamp[4];
  // The first four bytes of the file are read and taken as a 32-bit value to compare with
  // LastUpdateStamp; a file too short to hold them is treated as unchanged.
  if (ReadAt(0, stamp, sizeof stamp, true) != 4) return false;
  if (LoadI32(stamp) == header_.LastUpdateStamp) return false;
  ReadHeader();
  // After another writer changed the file, every cached page may be stale, so all are dropped, and
  // unflushed changes with them.
  FreePageBuffers();
  return true;
}

void TIndexFile::UpdateHeaderStamp() {
  header_.LastUpdateStamp = WrappingAdd(header_.LastUpdateStamp, 1);
  MarkHeaderChanged();
}

void TIndexFile::CheckHeaderVersion() const {
  if (header_.Version != kIndexFileVersion) Raise(kWrongVersion);
}

void TIndexFile::CheckHeader() const {
  const std::int32_t ending = header_.NextEndingPageNumber;
  // NextEndingPageNumber is one past the last page, so it runs from 1 (no pages) to kMaxPageNumber
  // + 1.
  if (ending < 1 || ending > kMaxPageNumber + 1) Raise(kHeaderCorrupt);
  // Slots 31 and 32 are the engine's own: more secondary indexes than 30
  // would put user keys into them.
  if (header_.IndexCount > kMaxSecondaryIndexes) Raise(kHeaderCorrupt);

  // 0 means "none" for every page field, so 0 passes; any other number must be below
  // NextEndingPageNumber. With NextEndingPageNumber 10, pages 0..9 pass and 10 fails.
  const auto pageOk = [ending](std::int32_t number) { return number >= 0 && number < ending; };
  const auto checkSlot = [&](int slot) {
    const TIndexDefinition& d = header_.Indexes[slot];
    if (!pageOk(d.RootPageNumber) || !pageOk(d.NextFreePageNumber) ||
        !pageOk(d.DataRootPageNumber)) {
      Raise(kHeaderCorrupt);
    }
    if (d.NameLength > kMaxIndexNameLength || d.KeyFieldCount > kMaxKeyFields ||
        d.KeyCompression > icFull || d.KeySize > kMaxKeySize) {
      Raise(kHeaderCorrupt);
    }
    // Key fields are listed without gaps.
    for (int i = 0; i < kMaxKeyFields; ++i) {
      const bool used = i < d.KeyFieldCount;
      // With KeyFieldCount 2, entries 0 and 1 must be nonzero and every later one zero; a zero
      // inside the used range or a leftover field after it is corrupt.
      if (used != (d.KeyFields[i] != 0)) Raise(kHeaderCorrupt);
    }
  };

  const TIndexDefinition& primary = header_.Indexes[kPrimaryIndexSlot];
  // The primary descriptor is checked in full only when the table claims a primary index; its page
  // and field checks run either way.
  if (header_.NoPrimaryIndex == 0) {
    if (primary.NameLength != 0 || primary.KeyUnique != 1 || primary.KeyFieldCount == 0 ||
        primary.KeySize == 0) {
      Raise(kHeaderCorrupt);
    }
  }
  checkSlot(kPrimaryIndexSlot);
  for (int slot = 1; slot <= header_.IndexCount; ++slot) {
    const TIndexDefinition& d = header_.Indexes[slot];
    checkSlot(slot);
    const std::string name = GetIndexName(d);
    if (!ValidIndexNameStart(name) || d.KeyFieldCount == 0 || d.KeySize == 0) {
      Raise(kHeaderCorrupt);
    }
    // Compares against earlier slots only, so each pair of duplicate names is caught once.
    for (int other = 1; other < slot; ++other) {
      if (SameIndexName(GetIndexName(header_.Indexes[other]), name)) Raise(kHeaderCorrupt);
    }
  }
  checkSlot(kSysTextSlot);
  // The two system indexes have fixed key layouts; other sizes would make
  // the tree read past the keys the engine builds for them.
  if (header_.Indexes[kSysTextSlot].KeySize != kSysTextKeySize ||
      header_.Indexes[kSysDeletedSlot].KeySize != kSysDeletedKeySize) {
    Raise(kHeaderCorrupt);
  }
  const TIndexDefinition& deleted = header_.Indexes[kSysDeletedSlot];
  // "Sys Deleted" gets a narrower check than checkSlot: its root and free-chain page numbers and
  // its compression only.
  if (!pageOk(deleted.RootPageNumber) || !pageOk(deleted.NextFreePageNumber) ||
      deleted.KeyCompression > icFull) {
    Raise(kHeaderCorrupt);
  }
}

void TIndexFile::SetRootPageNumber(int slot, std::int32_t number) {
  TIndexDefinition& d = MutableDefinition(slot);
  // Setters leave the header unmarked when nothing changes, so setting the same value does not
  // force a header write or a stamp change.
  if (d.RootPageNumber == number) return;
  d.RootPageNumber = number;
  MarkHeaderChanged();
}

std::int32_t TIndexFile::GetNextFreePageNumber(int slot) const {
  return GetIndexDefinition(slot).NextFreePageNumber;
}

void TIndexFile::SetNextFreePageNumber(int slot, std::int32_t number) {
  TIndexDefinition& d = MutableDefinition(slot);
  if (d.NextFreePageNumber == number) return;
  d.NextFreePageNumber = number;
  MarkHeaderChanged();
}

std::int32_t TIndexFile::GetDataRootPageNumber(int slot) const {
  return GetIndexDefinition(slot).DataRootPageNumber;
}

void TIndexFile::SetDataRootPageNumber(int slot, std::int32_t number) {
  TIndexDefinition& d = MutableDefinition(slot);
  if (d.DataRootPageNumber == number) return;
  d.DataRootPageNumber = number;
  MarkHeaderChanged();
}

void TIndexFile::SetNextEndingPageNumber(std::int32_t number) {
  if (header_.NextEndingPageNumber == number) return;
  header_.NextEndingPageNumber = number;
  MarkHeaderChanged();
}

void TIndexFile::SetIndexCount(int count) {
  if (header_.IndexCount == count) return;
  header_.IndexCount = static_cast<std::uint8_t>(count);
  MarkHeaderChanged();
}

void TIndexFile::SetNoPrimaryIndex(bool value) {
  if ((header_.NoPrimaryIndex != 0) == value) return;
  header_.NoPrimaryIndex = value ? 1 : 0;
  MarkHeaderChanged();
}

void TIndexFile::SetActualRecordCount(std::int32_t count) {
  if (header_.ActualRecordCount == count) return;
  header_.ActualRecordCount = count;
  MarkHeaderChanged();
}

void TIndexFile::SetKeyComparer(int slot, const TKeyComparer* comparer) {
  CheckSlot(slot);
  comparers_[slot] = comparer;
}


// --- page cache --------------------------------------------------------------

TPage* TIndexFile::NewPageObject() {
  // Page objects are recycled from spare_ before new ones are made; pagePool_ owns every object,
  // so a recycled page is never freed here.
  if (!spare_.empty()) {
    TPage* page = spare_.back();
    spare_.pop_back();
    return page;
  }
  pagePool_.push_back(std::make_unique<TPage>());
  // Each new page is told where the dirty list is, presumably to enter itself when modified;
  // FlushPageBuffers and SyncFile write from that list.
  pagePool_.back()->SetDirtyList(&dirty_);
  return pagePool_.back().get();
}

TPage* TIndexFile::FindCached(TPageCache& cache, std::int32_t number) {
  const auto at = static_cast<std::size_t>(number);
  // Numbers beyond the lookup table simply count as not cached.
  return at < cache.byNumber.size() ? cache.byNumber[at] : nullptr;
}

void TIndexFile::InsertCached(TPageCache& cache, TPage* page) {
  // pages stays sorted by page number, which NoteScanned relies on when it binary-searches for a
  // page to erase.
  const auto it =
      std::lower_bound(cache.pages.begin(), cache.pages.end(), page->PageNumber(),
                       [](const TPage* p, std::int32_t value) { return p->PageNumber() < value; });
  cache.pages.insert(it, page);
  const auto at = static_cast<std::size_t>(page->PageNumber());
  if (at >= cache.byNumber.size()) {
    // Growth at least doubles the table: from size 0, page 5 makes it 6 entries; page 7 then makes
    // it max(8, 12) = 12.
    cache.byNumber.resize(std::max(at + 1, cache.byNumber.size() * 2), nullptr);
  }
  cache.byNumber[at] = page;
}

TPage* TIndexFile::GetPageMissed(int slot, std::int32_t number, bool reuse) {
  CheckSlot(slot);
  const std::int32_t ending = header_.NextEndingPageNumber;
  // Valid numbers run from 1 to NextEndingPageNumber; the last one means append, any other number
  // outside the range is damage.
  if (number <= 0 || number > ending) Raise(kIndexPagesCorrupt);
  TPageCache& cache = caches_[slot];
  TPage* page = FindCached(cache, number);
  // A miss in a full cache trims to three quarters of the limit, so the next misses do not each
  // trim: with the default limit of 8192 it cuts down to 6144 pages.
  if (page == nullptr && CachedPageCount() >= cacheLimit_) TrimCaches(cacheLimit_ * 3 / 4);
  if (number == ending) {
    // Both the page-number limit and the byte size the file would reach with this page are checked
    // before the file grows.
    if (number > kMaxPageNumber ||
        std::int64_t{number} * kIndexPageSize + kIndexPageSize > kMaxFileSize) {
      Raise(kTableFull);
    }
    if (page == nullptr) {
      page = NewPageObject();
      // A cached page at the ending number is reset rather than rebound; only a new object is
      // bound and cached here.
      page->Bind(number, slot, header_.Indexes[slot]);
      InsertCached(cache, page);
    }
    page->Initialize(ptRootBranch);
    // Appending moves the file's end by one page and marks the header changed.
    SetNextEndingPageNumber(ending + 1);
  } else {
    if (page == nullptr) {
      std::uint8_t buffer[kIndexPageSize];
      ReadAt(std::int64_t{number} * kIndexPageSize, buffer, kIndexPageSize);
      page = NewPageObject();
      page->Bind(number, slot, header_.Indexes[slot]);
      // With reuse only the page header is taken from the file (a free-chain page keeps its link);
      // otherwise the page is parsed in full, and a page that does not parse goes back to spare_
      // before the error.
      if (reuse) {
        page->ReadHeaderOnly(buffer);
      } else if (!page->Read(buffer)) {
        spare_.push_back(page);
        Raise(kIndexPagesCorrupt);
      }
      InsertCached(cache, page);
      // Only pages read from the file during a scan are noted; pages found cached or appended are
      // not.
      if (scanDepth_ > 0) NoteScanned(page, slot, number);
    }
  }
  // The tick orders pages by last use for TrimCaches; pinning keeps the page out of trimming and
  // out of scan dropping until PutPage.
  page->SetLastUse(++tick_);
  page->Pin();
  return page;
}

TPage* TIndexFile::GetNextFreePage(int slot) {
  const std::int32_t head = GetNextFreePageNumber(slot);
  TPage* page = nullptr;
  if (head != 0) {
    // The head of the free chain is fetched with reuse, so only its link is read. The chain runs
    // through RightPageNumber.
    page = GetPage(slot, head, true);
    // Another user still holding the page, or a page linking to itself, means the chain is
    // damaged; the pin taken above is released before raising.
    if (page->UseCount() > 1 || page->RightPageNumber() == head) {
      PutPage(page);
      Raise(kIndexPagesCorrupt);
    }
    SetNextFreePageNumber(slot, page->RightPageNumber());
  } else {
    // An empty chain appends a page at NextEndingPageNumber.
    page = GetPage(slot, header_.NextEndingPageNumber);
  }
  page->Initialize(ptRootBranch);
  return page;
}

void TIndexFile::SetNextFreePage(int slot, TPage* page) {
  // The page becomes the new head of the chain, linking to the old head: with head 7, freeing page
  // 12 gives the chain 12 -> 7.
  page->MarkFree(GetNextFreePageNumber(slot));
  SetNextFreePageNumber(slot, page->PageNumber());
}

TPage* TIndexFile::GetRootPage(int slot) {
  const std::int32_t root = GetRootPageNumber(slot);
  return root == 0 ? nullptr : GetPage(slot, root);
}

void TIndexFile::WritePages(std::vector<TPage*>& pages) {
  // Sorted so that consecutive numbers form runs: pages 3, 4, 5 and 9 go out as two writes, three
  // pages at offset 3 * kIndexPageSize and one at 9 * kIndexPageSize.
  std::sort(pages.begin(), pages.end(),
            [](const TPage* a, const TPage* b) { return a->PageNumber() < b->PageNumber(); });
  std::size_t start = 0;
  while (start < pages.size()) {
    std::size_t end = start + 1;
    while (end < pages.size() && pages[end]->PageNumber() == pages[end - 1]->PageNumber() + 1) {
      ++end;
    }
    const std::size_t bytes = (end - start) * kIndexPageSize;
    // writeBuffer_ only grows, so later runs of the same length reuse it.
    if (writeBuffer_.size() < bytes) writeBuffer_.resize(bytes);
    for (std::size_t i = start; i < end; ++i) {
      if (!pages[i]->Write(writeBuffer_.data() + (i - start) * kIndexPageSize)) {
        Raise(kIndexPagesCorrupt);
      }
    }
    WriteAt(std::int64_t{pages[start]->PageNumber()} * kIndexPageSize, writeBuffer_.data(),
            static_cast<std::int64_t>(bytes));
    // Pages are marked clean only after their run was written, so a failing write leaves them
    // modified.
    for (std::size_t i = start; i < end; ++i) pages[i]->SetModified(false);
    start = end;
  }
}

void TIndexFile::FlushPageBuffers(bool forceHeader) {
  // Under write-behind no page is written; only the header is settled, and SyncFile writes both
  // later.
  if (writeBehind_) {
    WriteHeader(forceHeader);
    return;
  }
  std::vector<TPage*> ready;
  std::size_t kept = 0;
  for (TPage* page : dirty_) {
    // Modified pages still pinned stay on the list in place; every other page leaves the list, and
    // the modified ones among them are written.
    if (page->Modified() && page->UseCount() > 0) {
      dirty_[kept++] = page;  // pinned: written by a later flush
    } else {
      page->ClearListed();
      if (page->Modified()) ready.push_back(page);
    }
  }
  dirty_.resize(kept);
  WritePages(ready);
  WriteHeader(forceHeader);
}

void TIndexFile::SetWriteBehind(bool writeBehind) {
  // Turning write-behind off first writes what it left pending, so later eager flushes never leave
  // older pending writes behind.
  if (writeBehind_ && !writeBehind) SyncFile();
  writeBehind_ = writeBehind;
}

void TIndexFile::SyncFile() {
  std::vector<TPage*> ready;
  std::size_t kept = 0;
  for (TPage* page : dirty_) {
    if (page->Modified() && page->UseCount() > 0) {
      dirty_[kept++] = page;
    } else {
      page->ClearListed();
      if (page->Modified()) ready.push_back(page);
    }
  }
  dirty_.resize(kept);
  WritePages(ready);
  // The header is written after the pages, as in an eager flush, and it is the copy the last
  // write-behind flush settled, not the current header_.
  if (headerPending_) {
    WriteAt(0, &pendingHeader_, sizeof pendingHeader_);
    headerPending_ = false;
  }
}

void TIndexFile::CloseFile() {
  // Pending writes go out before FreePageBuffers clears every page's modified flag; after that
  // nothing would be written.
  if (writeBehind_ && IsOpen()) SyncFile();
  DeleteTemporaryIndexes();
  FreePageBuffers();
  headerPending_ = false;
  TFileHandler::CloseFile();
}

bool TIndexFile::HasModifiedPages() const {
  return std::any_of(dirty_.begin(), dirty_.end(), [](const TPage* p) { return p->Modified(); });
}

void TIndexFile::ClearCache(int slot) {
  TPageCache& cache = caches_[slot];
  for (TPage* page : cache.pages) {
    // Dropped unwritten: a recycled object must never be written under
    // its old number.
    page->SetModified(false);
    spare_.push_back(page);
  }
  cache.pages.clear();
  cache.byNumber.clear();
}

void TIndexFile::FreePageBuffers() {
  for (int slot = 0; slot < kIndexSlotCount; ++slot) ClearCache(slot);
}

void TIndexFile::TrimCaches(std::size_t limit) {
  // Nothing is dropped while at most `limit` pages are cached; otherwise surplus = total - limit
  // of the least recently used unpinned pages are dropped.
  const std::size_t total = CachedPageCount();
  if (total <= limit) return;
  std::vector<TPage*> candidates;
  for (const TPageCache& cache : caches_) {
    for (TPage* page : cache.pages) {
      if (page->UseCount() == 0) candidates.push_back(page);
    }
  }
  const std::size_t surplus = total - limit;
  // With fewer unpinned pages than the surplus, all of them are dropped and the cache stays above
  // the limit.
  if (candidates.size() > surplus) {
    std::nth_element(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(surplus),
                     candidates.end(),
                     [](const TPage* a, const TPage* b) { return a->LastUse() < b->LastUse(); });
    candidates.resize(surplus);
  }
  std::vector<TPage*> dirty;
  for (TPage* page : candidates) {
    if (page->Modified()) dirty.push_back(page);
  }
  // Dropped pages that were modified are written first, so no change is lost by trimming.
  WritePages(dirty);
  // Sorted by pointer so the erase below can binary-search the candidates.
  std::sort(candidates.begin(), candidates.end());
  for (TPageCache& cache : caches_) {
    if (cache.pages.empty()) continue;
    std::erase_if(cache.pages, [&](TPage* page) {
      return std::binary_search(candidates.begin(), candidates.end(), page);
    });
  }
  for (TPage* page : candidates) {
    TPageCache& cache = caches_[static_cast<std::size_t>(page->Slot())];
    // Each page knows its slot and number, so its lookup entry is cleared without a search.
    cache.byNumber[static_cast<std::size_t>(page->PageNumber())] = nullptr;
    spare_.push_back(page);
  }
}

TIndexFile::TScanScope::TScanScope(TIndexFile& file) : file_(file) {
  ++file_.scanDepth_;
}

TIndexFile::TScanScope::~TScanScope() {
  // Only the outermost scope clears the notes; nested scopes keep noting into the same list.
  if (--file_.scanDepth_ > 0) return;
  // What the walk kept stays cached as any other page.
  file_.scanned_.clear();
  file_.scannedBytes_ = 0;
}

void TIndexFile::NoteScanned(TPage* page, int slot, std::int32_t number) {
  const std::size_t bytes = page->BufferBytes();
  scanned_.push_back({page, slot, number, bytes});
  scannedBytes_ += bytes;
  // Dropping stops with one noted page left, so a single page larger than kScanKeepBytes stays.
  while (scannedBytes_ > kScanKeepBytes && scanned_.size() > 1) {
    const TScannedPage oldest = scanned_.front();
    scanned_.pop_front();
    scannedBytes_ -= oldest.Bytes;
    TPageCache& cache = caches_[static_cast<std::size_t>(oldest.Slot)];
    const auto at = static_cast<std::size_t>(oldest.Number);
    // The object may have been trimmed and reused for another page since;
    // a page changed or still in use stays.
    if (at >= cache.byNumber.size() || cache.byNumber[at] != oldest.Page) continue;
    if (oldest.Page->Modified() || oldest.Page->UseCount() > 0) continue;
    const auto it = std::lower_bound(
        cache.pages.begin(), cache.pages.end(), oldest.Number,
        [](const TPage* p, std::int32_t value) { return p->PageNumber() < value; });
    // The lookup entry is cleared even when the page is not found in pages, so the two views never
    // disagree about this number.
    if (it != cache.pages.end() && *it == oldest.Page) cache.pages.erase(it);
    cache.byNumber[at] = nullptr;
    // Unlike a trim, the buffers are freed at once; the object goes to spare_ for reuse.
    oldest.Page->ReleaseBuffers();
    spare_.push_back(oldest.Page);
  }
}

void TIndexFile::AdjustPageBuffers() {
  TrimCaches(cacheLimit_);
}

void TIndexFile::SetPageCacheLimit(std::size_t limit) {
  // Limits below 16 are raised to 16, and the caches are trimmed to the new limit at once, writing
  // modified pages they drop.
  cacheLimit_ = std::max<std::size_t>(limit, 16);
  AdjustPageBuffers();
}

std::size_t TIndexFile::CachedPageCount() const {
  std::size_t count = 0;
  // Counts over all slots, since the limit is one budget for all indexes.
  for (const TPageCache& cache : caches_) count += cache.pages.size();
  return count;
}

}  // namespace horvane::engine
