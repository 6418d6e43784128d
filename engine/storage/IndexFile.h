// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TIndexFile: the index file of one table.
//
// The file is a 4096-byte header (TIndexHeader) followed by 4096-byte pages;
// page N lives at offset N * 4096. Every index of the table (slot 0 primary,
// 1..30 secondary, 31 "Sys Deleted", 32 "Sys Text") is a B+tree of pages:
// leaves hold (key, physical record number), branches hold (first key of the
// child, child page number, keys below the child). The key counts let a
// position in the index be turned into a logical record number, and back,
// in time proportional to the tree depth. Each index has its own chain of
// free pages; pages are never given back to the end of the file.
//
// Pages are cached unpacked, one cache per slot. Changes stay in the cache
// until FlushPageBuffers writes them (runs of consecutive pages, one write
// each) and then the header. Anyone who reads the file's bytes directly (an
// image of the table) must flush first.
//
// Keys are fixed-length byte strings of the index's KeySize. They are
// ordered by a TKeyComparer per slot: unsigned byte order (inverted for a
// descending index) unless the owner installs another one.
//
// Errors are raised as EEngineError naming the table (SetTableName):
// 8965 for a damaged tree or a page number out of range, 9479 when the
// file cannot grow, 8961 and 12035 for a bad header.

#include <algorithm>
#include <array>
#include <deque>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/public/EngineError.h"
#include "engine/storage/FileHandler.h"
#include "engine/storage/IndexDefinition.h"
#include "engine/storage/Page.h"

namespace horvane::engine {

// The text-index parameters kept in the data pages of "Sys Text".
struct TTextIndexParams {
  std::vector<std::string> StopWords;
  // Bit (c mod 8) of byte (c div 8) is set for each member character c.
  std::array<std::uint8_t, 32> SpaceChars{};
  std::array<std::uint8_t, 32> IncludeChars{};

  bool operator==(const TTextIndexParams&) const = default;
};

// The engine's defaults: 22 stop words, spaces 1..32, 42..47, 58..62, 92,
// 96, and the letters, digits, underscore and 128..254 as word characters.
TTextIndexParams GetDefaultTextIndexParams();

// A place in one index: an entry of a leaf page.
struct TIndexPosition {
  std::int32_t PageNumber = 0;     // 0 = no place
  int Entry = 0;                   // 1-based entry on the leaf
  std::int64_t LogicalNumber = 0;  // 1-based position in the whole index
};

class TIndexFile : public TFileHandler {
 public:
  // The deepest tree the engine walks; deeper means damage.
  static constexpr int kMaxLevels = 64;
  static constexpr std::int32_t kMaxPageNumber = 2'000'000'000;
  static constexpr std::int64_t kMaxFileSize = 4'000'000'000;

  TIndexFile(std::string fileName, bool inMemory, bool exclusive = true, bool readOnly = false);
  ~TIndexFile() override;

  // --- creation and definitions ---------------------------------------------
  // Creates the file empty and sets up a fresh header in memory: version 5,
  // no pages, "Sys Deleted" in slot 31 and "Sys Text" in slot 32. Nothing is
  // written until FlushPageBuffers.
  void CreateFile();
  // Slot 0: a descriptor without key fields marks the table as having no
  // primary index. 9993 when slot 0 is already defined, 9487 for more than
  // 16 key fields.
  void AddPrimaryIndex(const TIndexDefinition& definition);
  // The next free secondary slot (IndexCount + 1), which it returns. 9487
  // beyond 30 indexes or 16 fields, 10010 for an empty name, 10022 for a
  // name that does not begin with a letter, '_' or 128..254, 10027 for a
  // name already used (trimmed, ignoring case).
  int AddSecondaryIndex(const TIndexDefinition& definition);
  // Replaces a descriptor wholesale except its page numbers, which start
  // empty (root 0, no free chain, no data pages).
  void SetIndexDefinition(int slot, const TIndexDefinition& definition);
  // Clears temporary descriptors (and their pages from the caches).
  void DeleteTemporaryIndexes();
  const TIndexDefinition& GetIndexDefinition(int slot) const {
    CheckSlot(slot);
    return header_.Indexes[slot];
  }
  // The slot of the index named `name` (empty = primary), or -1.
  int FindIndexSlot(std::string_view name) const;

  // --- header ----------------------------------------------------------------
  // Reads the header into memory: 8961 when the file is shorter than a
  // header. Drops nothing from the caches.
  void ReadHeader();
  // Writes the header when forced or changed, incrementing LastUpdateStamp.
  void WriteHeader(bool force = false);
  // Re-reads the stamp from the file; true when another writer changed it.
  bool CheckForChanges();
  void UpdateHeaderStamp();
  bool HeaderChanged() const { return headerChanged_; }
  // 12035 unless the version byte is 5.
  void CheckHeaderVersion() const;
  // 8961 when the header cannot describe a valid file: more than 30
  // secondary indexes, a page number beyond the file, a bad primary or
  // secondary descriptor (names, key sizes, key field lists). Field-level
  // checks (existing, non-blob key fields) belong to the table, which knows
  // the fields.
  void CheckHeader() const;
  const TIndexHeader& Header() const { return header_; }

  std::int32_t GetRootPageNumber(int slot) const { return GetIndexDefinition(slot).RootPageNumber; }
  void SetRootPageNumber(int slot, std::int32_t number);
  std::int32_t GetNextFreePageNumber(int slot) const;
  void SetNextFreePageNumber(int slot, std::int32_t number);
  std::int32_t GetDataRootPageNumber(int slot) const;
  void SetDataRootPageNumber(int slot, std::int32_t number);
  std::int32_t GetNextEndingPageNumber() const { return header_.NextEndingPageNumber; }
  void SetNextEndingPageNumber(std::int32_t number);
  int GetIndexCount() const { return header_.IndexCount; }
  void SetIndexCount(int count);
  bool GetNoPrimaryIndex() const { return header_.NoPrimaryIndex != 0; }
  void SetNoPrimaryIndex(bool value);
  std::int32_t GetActualRecordCount() const { return header_.ActualRecordCount; }
  void SetActualRecordCount(std::int32_t count);
  void IncActualRecordCount() { SetActualRecordCount(WrappingAdd(GetActualRecordCount(), 1)); }
  void DecActualRecordCount() { SetActualRecordCount(WrappingAdd(GetActualRecordCount(), -1)); }
  // At most 526 even when a damaged descriptor says more.
  int GetKeySize(int slot) const {
    return std::min<int>(GetIndexDefinition(slot).KeySize, kMaxKeySize);
  }
  std::int32_t GetPhysicalPagesUsed() const { return GetNextEndingPageNumber() - 1; }
  std::int64_t GetFileSize() const {
    return std::int64_t{GetPhysicalPagesUsed()} * kIndexPageSize + kIndexHeaderSize;
  }

  // --- key order ---------------------------------------------------------------
  // Installs the order of one index (for tables with a locale); nullptr
  // restores byte order. The object must outlive its use here.
  void SetKeyComparer(int slot, const TKeyComparer* comparer);
  const TKeyComparer& GetKeyComparer(int slot) const {
    if (comparers_[slot] != nullptr) return *comparers_[slot];
    if (slot == kSysDeletedSlot || slot == kSysTextSlot) return ascending_;
    return header_.Indexes[slot].KeyDescending != 0 ? descending_ : ascending_;
  }

  // --- pages -------------------------------------------------------------------
  // The page, pinned. `number` equal to NextEndingPageNumber appends a new
  // page (9479 when the file cannot grow). 8965 for page 0 or a number
  // beyond the file. With `reuse` a page read from the file starts empty.
  TPage* GetPage(int slot, std::int32_t number, bool reuse = false) {
    // A page already cached (the usual case) is found here; everything
    // else, the checks of a bad number included, is GetPageMissed's.
    if (slot >= 0 && slot < kIndexSlotCount && number > 0 &&
        number < header_.NextEndingPageNumber) {
      const std::vector<TPage*>& byNumber = caches_[static_cast<std::size_t>(slot)].byNumber;
      const auto at = static_cast<std::size_t>(number);
      if (at < byNumber.size() && byNumber[at] != nullptr) {
        TPage* page = byNumber[at];
        page->SetLastUse(++tick_);
        page->Pin();
        return page;
      }
    }
    return GetPageMissed(slot, number, reuse);
  }
  void PutPage(TPage* page) {
    if (page != nullptr) page->Unpin();
  }
  // A fresh page (type 0, empty, no siblings) from the index's free chain,
  // or appended. Pinned.
  TPage* GetNextFreePage(int slot);
  // Puts the page on the index's free chain (the page stays pinned).
  void SetNextFreePage(int slot, TPage* page);
  // The root page or first data page, pinned, or nullptr when there is none.
  TPage* GetRootPage(int slot);

  // Writes every modified unpinned page, then the header when it changed or
  // `forceHeader` is set.
  //
  // With write-behind on, a flush only settles what the file will hold
  // (the header's stamp and changed flag, which pages are due) and the
  // bytes go out at SyncFile. The file then reads exactly as after eager
  // flushes once SyncFile has run, so an owner that flushes after every
  // change can batch the writes, provided it calls SyncFile before anyone
  // reads the file's bytes (an image, another file object) and before
  // closing.
  void FlushPageBuffers(bool forceHeader = false);
  void SetWriteBehind(bool writeBehind);
  // Writes what write-behind flushes have left pending.
  void SyncFile();
  // Drops temporary indexes and every cached page (changes not flushed are
  // lost; with write-behind, pending writes are made first), then closes
  // the file.
  void CloseFile();
  // Drops every cached page without writing (after the file was replaced).
  void FreePageBuffers();
  // Trims the caches to their limit, writing the pages it drops.
  void AdjustPageBuffers();
  bool HasModifiedPages() const;
  // A long walk over an index (a filter's candidates: every line of a
  // million-line card) would leave each page it passed unpacked in the
  // cache, up to the cache's limit, and push out the pages lookups come
  // back to. While a scope is open, the pages the walk reads from the file
  // are noted; once they hold more than kScanKeepBytes, the oldest are
  // dropped and their buffers freed as the walk moves on, unless they were
  // changed or are pinned. A short walk (one employee's card) keeps its
  // pages as before. Scopes may nest; the noting ends with the outermost.
  class TScanScope {
   public:
    explicit TScanScope(TIndexFile& file);
    ~TScanScope();
    TScanScope(const TScanScope&) = delete;
    TScanScope& operator=(const TScanScope&) = delete;

   private:
    TIndexFile& file_;
  };
  static constexpr std::size_t kScanKeepBytes = std::size_t{2} << 20;

  // Pages kept, all indexes together, before the least recently used
  // unpinned ones are dropped (modified ones written first). At least 16.
  void SetPageCacheLimit(std::size_t limit);
  std::size_t CachedPageCount() const;

  // --- text-index parameters -------------------------------------------------
  // Writes the parameter stream into the data chain of "Sys Text", taking
  // pages as needed (the first one becomes DataRootPageNumber).
  void WriteTextIndexParams(const TTextIndexParams& params);
  // Reads them back; the defaults when "Sys Text" has no data page. 8965
  // when the stream is damaged.
  TTextIndexParams ReadTextIndexParams();

  // --- keys ----------------------------------------------------------------------
  // Inserts `key` (KeySize bytes) with the physical record number. The
  // caller has checked uniqueness. With `inserted`, the new entry's place
  // is given back, exactly as FindKeyPosition on the full key would find it
  // now, when the insertion could tell it; otherwise (PageNumber 0) the
  // caller has to search.
  void AddIndexKey(int slot, const std::uint8_t* key, std::int32_t recordNumber,
                   TIndexPosition* inserted = nullptr);
  // Removes `key`; 8965, with nothing changed, when it is not in the index.
  void RemoveIndexKey(int slot, const std::uint8_t* key);
  void UpdateIndexKey(int slot, const std::uint8_t* oldKey, const std::uint8_t* newKey,
                      std::int32_t recordNumber);
  // True when the index holds exactly `key`; the record number is returned
  // through `recordNumber` when given.
  bool SearchIndexKeys(int slot, const std::uint8_t* key, std::int32_t* recordNumber = nullptr);
  // True when the index holds `key` with that record number.
  bool VerifyIndexKey(int slot, const std::uint8_t* key, std::int32_t recordNumber);

  // --- positions -----------------------------------------------------------------
  // Number of keys in the index.
  std::int64_t GetKeyCount(int slot);
  // First / last entry; false for an empty index.
  bool GetFirstPosition(int slot, TIndexPosition& position);
  bool GetLastPosition(int slot, TIndexPosition& position);
  // The first entry whose first `length` key bytes are not less than
  // `key`'s; false when every key is less.
  bool FindKeyPosition(int slot, const std::uint8_t* key, int length, TIndexPosition& position);
  // FindKeyPosition, then, when it found one, ReadPosition of the entry,
  // from the leaf the search ends on when the entry is on it.
  bool FindAndReadKeyPosition(int slot, const std::uint8_t* key, int length,
                              TIndexPosition& position, std::uint8_t* entryKey,
                              std::int32_t* recordNumber);
  // The entry at logical number `number` (1-based); false when out of range.
  bool GetPositionByNumber(int slot, std::int64_t number, TIndexPosition& position);
  // One entry forward (direction > 0) or back; false, leaving `position`
  // unchanged, at the end.
  bool StepPosition(int slot, TIndexPosition& position, int direction);
  // StepPosition, then, when it moved, ReadPosition of the new position
  // from the page it stands on: a walk's step looks the page up once.
  bool StepAndReadPosition(int slot, TIndexPosition& position, int direction, std::uint8_t* key,
                           std::int32_t* recordNumber);
  // The key (KeySize bytes into `key`) and record number at a position.
  void ReadPosition(int slot, const TIndexPosition& position, std::uint8_t* key,
                    std::int32_t* recordNumber);

  // Raises the given error naming this table.
  [[noreturn]] void Raise(int code) const;

 private:
  struct TPageCache {
    std::vector<TPage*> pages;  // sorted by page number
    // The same pages by number (null where none is cached), for lookups.
    std::vector<TPage*> byNumber;
  };
  struct TPathLevel {
    std::int32_t page;
    int position;
  };
  class TPin;

  TIndexDefinition& MutableDefinition(int slot);
  void MarkHeaderChanged() { headerChanged_ = true; }
  void CheckSlot(int slot) const {
    if (slot < 0 || slot >= kIndexSlotCount) Raise(kIndexPagesCorrupt);
  }
  TPage* GetPageMissed(int slot, std::int32_t number, bool reuse);
  TPage* NewPageObject();
  TPage* FindCached(TPageCache& cache, std::int32_t number);
  void InsertCached(TPageCache& cache, TPage* page);
  // Notes a page a scan read from the file, dropping the oldest noted
  // pages beyond kScanKeepBytes.
  void NoteScanned(TPage* page, int slot, std::int32_t number);
  // Drops the least recently used unpinned pages of all indexes together
  // (writing the modified ones) until at most `limit` are cached.
  void TrimCaches(std::size_t limit);
  void WritePages(std::vector<TPage*>& pages);
  void ClearCache(int slot);

  // Tree work (IndexTree.cpp).
  // With `keysBefore`, also the keys of the index before the leaf taken, or
  // -1 when a page on the way has no key counts.
  int DescendTo(int slot, const std::uint8_t* key, bool forInsert, int& leafPosition,
                std::int64_t* keysBefore = nullptr);
  void UpdateUpperIndexKeys(int slot, int level, const std::uint8_t* key);
  void SplitPage(int slot, TPage* page, int level);
  void Rebalance(int slot, TPage* page, int level);
  void RemoveFromParent(int slot, int level);
  void UnlinkPage(int slot, TPage* page);
  // Keys before a leaf, found by walking the leaf level (indexes without
  // key counts).
  std::int64_t KeysBeforeLeaf(int slot, std::int32_t leafNumber);
  // True when `key` is above the last key of the index, found by walking
  // the right edge of the tree; false also when that walk meets anything
  // but a sound edge.
  bool KeyBeyondLast(int slot, const std::uint8_t* key);
  std::int32_t FirstLeaf(int slot);

  TIndexHeader header_{};
  bool headerChanged_ = false;
  bool writeBehind_ = false;
  // The header as a write-behind flush settled it, not yet on the file.
  bool headerPending_ = false;
  TIndexHeader pendingHeader_{};
  std::array<TPageCache, kIndexSlotCount> caches_;
  std::array<const TKeyComparer*, kIndexSlotCount> comparers_{};
  TByteKeyComparer ascending_{false};
  TByteKeyComparer descending_{true};
  std::vector<std::unique_ptr<TPage>> pagePool_;  // every page object
  std::vector<TPage*> spare_;                     // objects free for reuse
  std::vector<TPage*> dirty_;                     // pages that may need writing
  // Open TScanScopes, and the pages read from the file under them, oldest
  // first, with the buffer bytes each held when read.
  struct TScannedPage {
    TPage* Page;
    int Slot;
    std::int32_t Number;
    std::size_t Bytes;
  };
  int scanDepth_ = 0;
  std::deque<TScannedPage> scanned_;
  std::size_t scannedBytes_ = 0;
  std::uint64_t tick_ = 0;
  // One budget for all indexes: pages an append is done with (the right
  // edge of a tree moves on) age out in favour of the pages in use, so a
  // secondary index filled at random and lookups spread over a large
  // primary index keep their pages (the primary index of a million time
  // lines has about 4,500), while fresh memory stays bounded (some 36 MB).
  std::size_t cacheLimit_ = 8192;
  std::vector<std::uint8_t> writeBuffer_;
  std::array<TPathLevel, kMaxLevels> path_{};
  // Per index, the page and entry each level of the last descent took. The
  // next key is often near the last one (the lines of one card, appends at
  // the end), and a page confirms a nearby entry with two comparisons
  // instead of a search (TPage::InsertScan's hint). Only a hint: a page
  // that changed since simply does not confirm it.
  static constexpr int kHintLevels = 8;
  std::array<std::array<TPathLevel, kHintLevels>, kIndexSlotCount> lastPath_{};
};

}  // namespace horvane::engine
