// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TDataFile: a table's data file.
//
//   offset 0                      TDataHeader (127 bytes)
//   offset 127                    FieldCount definitions of 768 bytes
//   offset H = 127 + 768 * FieldCount
//                                 record slots 1, 2, ... of RecordSize bytes
//
// The data file keeps the header and the definitions in memory, hands out
// cached record buffers (TRecord) to the cursors, allocates slots (reusing
// deleted ones through a chain threaded through their bytes 1..4), keeps
// the counters, and validates a file when a table is first opened.
//
// Record buffers: GetRecord raises a buffer's use count and PutRecord
// lowers it; a buffer in use is never recycled, and a dirty one is written
// before it is. Callers change a buffer's bytes and then MarkDirty.
//
// Trust: OpenFile refuses files whose header or definitions would put a
// field slot outside a record, so field access through the loaded
// definitions stays inside the buffers. CheckHeader applies the full rules
// when a table is first opened.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/storage/FieldDefinition.h"
#include "engine/storage/FileHandler.h"

namespace horvane::engine {

#pragma pack(push, 1)
struct TDataHeader {
  std::int32_t LastUpdateStamp = 0;       // 0: +1 on every header write
  std::int32_t BlobBlockSize = 0;         // 4: 0 reads as 512
  std::uint8_t VersionNum = 0;            // 8: always 5
  std::int32_t NextFreeRecordNumber = 0;  // 9: head of the deleted-slot chain
  std::int32_t NextRecordNumber = 0;      // 13: next slot at the end
  std::int32_t LastRecordID = 0;          // 17
  std::uint16_t RecordSize = 0;           // 21
  std::uint16_t FieldCount = 0;           // 23
  std::uint16_t BlobFieldCount = 0;       // 25
  double LastUpdated = 0;                 // 27: local time as days since 1899-12-30, - 693594
  std::uint8_t Description[51] = {};      // 35
  std::uint8_t Encrypted = 0;             // 86
  std::uint8_t Password[16] = {};         // 87
  std::uint16_t LanguageID = 0;           // 103
  std::uint16_t SortID = 0;               // 105
  std::uint16_t UserMajorVersion = 0;     // 107
  std::uint16_t UserMinorVersion = 0;     // 109
  std::uint8_t HeaderChanged = 0;         // 111: as it stood when written
  std::int32_t LastBlobSignature = 0;     // 112
  std::int32_t Marker = 0;                // 116: 32000 when written
  std::int32_t Reserved = 0;              // 120: 0 when written
  std::uint8_t Padding[3] = {};           // 124
};
#pragma pack(pop)

static_assert(sizeof(TDataHeader) == 127);
static_assert(offsetof(TDataHeader, BlobBlockSize) == 4);
static_assert(offsetof(TDataHeader, VersionNum) == 8);
static_assert(offsetof(TDataHeader, NextFreeRecordNumber) == 9);
static_assert(offsetof(TDataHeader, NextRecordNumber) == 13);
static_assert(offsetof(TDataHeader, LastRecordID) == 17);
static_assert(offsetof(TDataHeader, RecordSize) == 21);
static_assert(offsetof(TDataHeader, FieldCount) == 23);
static_assert(offsetof(TDataHeader, BlobFieldCount) == 25);
static_assert(offsetof(TDataHeader, LastUpdated) == 27);
static_assert(offsetof(TDataHeader, Description) == 35);
static_assert(offsetof(TDataHeader, Encrypted) == 86);
static_assert(offsetof(TDataHeader, Password) == 87);
static_assert(offsetof(TDataHeader, LanguageID) == 103);
static_assert(offsetof(TDataHeader, SortID) == 105);
static_assert(offsetof(TDataHeader, UserMajorVersion) == 107);
static_assert(offsetof(TDataHeader, UserMinorVersion) == 109);
static_assert(offsetof(TDataHeader, HeaderChanged) == 111);
static_assert(offsetof(TDataHeader, LastBlobSignature) == 112);
static_assert(offsetof(TDataHeader, Marker) == 116);
static_assert(offsetof(TDataHeader, Reserved) == 120);

inline constexpr int kDataHeaderSize = 127;
inline constexpr std::uint8_t kDataVersion = 5;
inline constexpr int kMaxFieldCount = 1024;
inline constexpr int kMaxBlobFields = 128;
inline constexpr int kDefaultBlobBlockSize = 512;
inline constexpr std::int32_t kMaxRecordNumber = 200000000;
inline constexpr std::int64_t kMaxDataFileSize = 4000000000;
inline constexpr std::int32_t kMaxCounter = 2147483647;
// LastUpdated is stored as the local date-time less this many days.
inline constexpr double kLastUpdatedBias = 693594.0;

class TDataFile;

// One cached record.
class TRecord {
 public:
  std::int32_t RecordNumber() const { return recordNumber_; }
  std::uint8_t* Data() { return bytes_.data(); }
  const std::uint8_t* Data() const { return bytes_.data(); }
  int Size() const { return static_cast<int>(bytes_.size()); }
  bool Dirty() const { return dirty_; }
  void MarkDirty();
  int UseCount() const { return useCount_; }

  // Zero-fills the record and sets bytes 1..4 to its number; with
  // newRecordId, bytes 5..8 get the table's next record ID.
  void Initialize(bool newRecordId);

 private:
  friend class TDataFile;
  explicit TRecord(TDataFile& file) : file_(file) {}

  TDataFile& file_;
  bool dirty_ = false;
  bool listed_ = false;  // in the file's list of buffers that may be dirty
  int useCount_ = 0;
  std::int32_t recordNumber_ = 0;
  std::vector<std::uint8_t> bytes_;
  TRecord* newer_ = nullptr;  // most-recently-used list
  TRecord* older_ = nullptr;
  TRecord* nextInBucket_ = nullptr;
};

enum class TReadDirection { Forward, Backward };

class TDataFile : public TFileHandler {
 public:
  TDataFile(std::string fileName, bool inMemory, bool exclusive = true, bool readOnly = false);
  ~TDataFile() override;

  // --- Life -------------------------------------------------------------
  // Builds header and definitions and creates the file empty; both reach
  // the file at the next flush. Definitions must carry their offsets
  // (AssignFieldOffsets). Raises 9498 (a 129th blob field), 9477 (record
  // size above 65,535), 9492 (more than 1024 fields), 10015 (enciphered
  // tables are not supported), 10000 (offsets not assigned).
  void CreateDataFile(std::uint16_t languageId, std::uint16_t sortId,
                      std::uint16_t userMajorVersion, std::uint16_t userMinorVersion,
                      bool encrypted, const std::string& password, const std::string& description,
                      std::int32_t blobBlockSize, std::span<const TFieldDefinition> definitions);
  // Reads header and definitions. Raises 8961 for more than 1024 fields or
  // definitions that do not fit the record, 10015 for an enciphered table,
  // 9217 for a file too short. The file is closed again on failure.
  void OpenFile();
  // Writes what is still dirty, then frees definitions and buffers.
  void CloseFile();

  // The first-open validation: 12035, 15878 or 8961 for the first rule
  // broken.
  void CheckHeader();
  // The version rule alone (12035).
  void CheckHeaderVersion() const;

  // --- Header -----------------------------------------------------------
  // Reads the header again and drops the record cache; used after the
  // file's bytes were replaced. Raises 8961 when the header no longer fits
  // the loaded definitions.
  void ReadHeader();
  // Writes the header when forced or changed (stamp + 1, time stamped).
  void WriteHeader(bool force = false);
  void UpdateHeaderStamp();
  // Cuts the file to header and definitions and resets the counters.
  void ClearHeader();
  void ReadFields();
  // Writes the definitions when they changed.
  void WriteFields();
  // True when another writer changed the file (its stamp moved); the cached
  // header is replaced and the record cache dropped.
  bool CheckForChanges();
  TDataHeader GetHeader() const { return header_; }
  void UpdateHeader(const std::string& password, const std::string& description,
                    std::int32_t lastRecordId, std::uint16_t userMajorVersion,
                    std::uint16_t userMinorVersion);
  bool HeaderChanged() const { return header_.HeaderChanged != 0; }

  // --- Records ----------------------------------------------------------
  // The buffer of slot n with its use count raised. n == NextRecordNumber
  // appends a slot (9479 past the limits); 0, negative or beyond raise
  // 8962. A miss reads a run of slots in one read. Answers null only when
  // the before-read hook reports that the table changed underneath.
  TRecord* GetRecord(std::int32_t recordNumber, TReadDirection direction = TReadDirection::Forward);
  // The bytes GetRecord would show for slots first .. first + count - 1,
  // copied to `out` (count * RecordSize bytes) in one read, for scans of a
  // whole table that need not pass every slot through the cache. Slots
  // outside those in use raise 8962, as does a before-read hook that
  // reports a change underneath.
  void ReadRecords(std::int32_t first, std::int32_t count, std::uint8_t* out);
  // The bytes GetRecord would show for slot n (1 .. slots in use), copied
  // to `out` (RecordSize bytes), for a reader that keeps none of it. In a
  // memory file a slot not cached is copied straight from the file: one
  // copy, where taking a buffer of the cache, filling it and its
  // neighbours and handing it out costs several times as much, and a walk
  // in the order of an index or a seek seldom asks for them again. Other
  // files read through the cache. Raises as GetRecord does.
  void CopyRecord(std::int32_t recordNumber, std::uint8_t* out);
  void PutRecord(TRecord* record);
  // The slot a new record goes to (a deleted one first when the table has
  // a primary index), with its use count raised; the caller initialises it.
  TRecord* GetNextFreeRecord();
  // Marks the record deleted and makes it the head of the free chain.
  void SetNextFreeRecord(TRecord* record);
  // The chain head, or NextRecordNumber when there is no chain to use.
  std::int32_t GetNextFreeRecordNumber() const;
  void SetNextFreeRecordNumber(std::int32_t recordNumber);

  // --- Counters -----------------------------------------------------------
  std::int32_t GetNextFreeRecordID();
  void SetNextFreeRecordID(std::int32_t recordId);
  std::int32_t GetLastRecordID() const { return header_.LastRecordID; }
  std::int32_t GetNextFreeBlobSignature();

  // --- Buffers ------------------------------------------------------------
  // Writes dirty buffers not in use, runs of consecutive slots in one write
  // each; answers whether anything was written.
  bool FlushRecordBuffers();
  // Records, header, definitions, then the system flush when something was
  // written and either osFlush or the force-flush option asks for it.
  bool FlushBuffers(bool osFlush = false);
  // The flush of a memory file that writes behind: the header is stamped
  // and the dirty buffers are due exactly as FlushBuffers would make them,
  // but the bytes stay here until anyone touches the file through the
  // handler (a read, a write, its size, a seek), a buffer must be recycled,
  // or FlushBuffers or closing runs. Every reader thus sees the file as
  // after FlushBuffers. Other files flush at once.
  void SettleBuffers();
  // Drops every cached buffer without writing it.
  void FreeRecordBuffers();
  // Resets the cache capacity, freeing surplus clean buffers not in use.
  void AdjustRecordBuffers();
  int CacheCapacity() const { return capacity_; }
  int CachedRecordCount() const { return static_cast<int>(cachedCount_); }

  // --- Options and hooks ----------------------------------------------------
  // Set by the table object.
  void SetHasPrimaryIndex(bool hasPrimaryIndex) { hasPrimaryIndex_ = hasPrimaryIndex; }
  // Called before a cache miss reads the file; answering false (the table
  // changed underneath) makes GetRecord answer null.
  std::function<bool()> OnBeforeRead;
  // Called whenever something was written to the file.
  std::function<void()> OnWritten;

  // --- Getters --------------------------------------------------------------
  int GetRecordSize() const { return header_.RecordSize; }
  int GetFieldCount() const { return header_.FieldCount; }
  int GetBlobFieldCount() const { return header_.BlobFieldCount; }
  int GetBlobBlockSize() const;
  std::uint16_t GetLanguageID() const { return header_.LanguageID; }
  std::uint16_t GetSortID() const { return header_.SortID; }
  std::uint16_t GetUserMajorVersion() const { return header_.UserMajorVersion; }
  std::uint16_t GetUserMinorVersion() const { return header_.UserMinorVersion; }
  std::string GetDescription() const;
  double GetLastUpdated() const { return header_.LastUpdated + kLastUpdatedBias; }
  std::int32_t GetNextRecordNumber() const { return header_.NextRecordNumber; }
  std::int32_t GetPhysicalRecordsUsed() const { return header_.NextRecordNumber - 1; }
  // H + RecordSize * (NextRecordNumber - 1).
  std::int64_t GetFileSize() const;
  std::int64_t DefinitionsEnd() const;  // H

  std::span<const TFieldDefinition> Definitions() const { return definitions_; }
  // 1-based position; raises 10000 out of range.
  const TFieldDefinition& GetFieldDefinitionByPos(int position) const;
  // Trimmed, ignoring case; null when absent.
  const TFieldDefinition* GetFieldDefinitionByName(const std::string& name) const;
  // FieldNo of the named field, 0 when absent.
  int GetFieldNumber(const std::string& name) const;
  void UpdateFieldDefinitionByPos(int position, const TFieldDefinition& definition);

 protected:
  void SettlePendingWrites() override;

 private:
  friend class TRecord;

  // Stamps the header as a write does and keeps those bytes as the header
  // due on the file.
  void StampHeader();
  void WriteDueHeader();

  std::int64_t SlotOffset(std::int32_t recordNumber) const;
  void CheckLoadedLayout(const TDataHeader& header) const;
  void ReadHeaderBytes(TDataHeader& header);
  void SetCapacity();
  void ResetCache();

  // Cache.
  // GetRecord past the most recently used buffer.
  TRecord* FetchRecord(std::int32_t recordNumber, TReadDirection direction);
  TRecord* FindCached(std::int32_t recordNumber);
  TRecord* TakeBuffer();
  void InsertCached(TRecord* record);
  void RemoveCached(TRecord* record);
  void TouchFront(TRecord* record);
  void Unlink(TRecord* record);
  void Release(TRecord* record);
  TRecord* ReadRun(std::int32_t recordNumber, TReadDirection direction);
  void SetDirty(TRecord* record);

  TDataHeader header_;
  std::vector<TFieldDefinition> definitions_;
  bool definitionsChanged_ = false;
  bool hasPrimaryIndex_ = true;
  int readAhead_ = 1;
  int capacity_ = 1;
  std::int32_t readFirst_ = 0;  // slots of a read in progress
  std::int32_t readLast_ = -1;
  std::int64_t lastMiss_ = std::int64_t{-1} << 40;  // the slot the last read was for

  std::vector<std::unique_ptr<TRecord>> pool_;  // every buffer ever made
  std::vector<TRecord*> spare_;                 // TRecordStack
  // The cached buffers by record number, chained through
  // TRecord::nextInBucket_, at most one buffer per bucket on average. The
  // bucket is the record number's low bits, so that a run of consecutive
  // numbers (the usual contents) spreads one to a bucket.
  std::vector<TRecord*> buckets_;  // a power of two in size
  std::size_t cachedCount_ = 0;
  TRecord*& BucketOf(std::int32_t recordNumber) {
    return buckets_[static_cast<std::uint32_t>(recordNumber) & (buckets_.size() - 1)];
  }
  void GrowBuckets();
  // Every dirty buffer, so that a flush need not walk the whole cache
  // (entries that were written or dropped since are skipped).
  std::vector<TRecord*> dirtyList_;
  TRecord* newest_ = nullptr;
  TRecord* oldest_ = nullptr;
  std::vector<std::uint8_t> readBuffer_;
  std::vector<const std::uint8_t*> writePieces_;  // the buffers of a run being written
  // The header as last stamped, while it is not yet on the file.
  bool headerDue_ = false;
  std::uint8_t dueHeader_[kDataHeaderSize] = {};
  // The last clock reading turned into local time, reused within the same
  // second.
  double LocalNow();
  std::int64_t clockSecond_ = -1;
  std::int32_t clockDay_ = 0;       // days since 1899-12-30
  std::int32_t clockSecondMs_ = 0;  // milliseconds of the day at that second
  std::int64_t clockMs_ = -1;       // the clock reading of clockValue_
  double clockValue_ = 0;
};

// The most recently used buffer is asked for again and again (a record
// taken, then written, then read back), so that case is answered here.
inline TRecord* TDataFile::GetRecord(std::int32_t recordNumber, TReadDirection direction) {
  TRecord* newest = newest_;
  if (newest != nullptr && newest->recordNumber_ == recordNumber &&
      recordNumber < header_.NextRecordNumber) {
    newest->useCount_ += 1;
    return newest;
  }
  return FetchRecord(recordNumber, direction);
}

inline void TDataFile::PutRecord(TRecord* record) {
  if (record != nullptr && record->useCount_ > 0) record->useCount_ -= 1;
}

inline void TDataFile::SetDirty(TRecord* record) {
  record->dirty_ = true;
  if (!record->listed_) {
    record->listed_ = true;
    dirtyList_.push_back(record);
  }
}

inline void TRecord::MarkDirty() {
  file_.SetDirty(this);
}

}  // namespace horvane::engine
