// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/DataFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "engine/public/EngineError.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Record.h"

namespace horvane::engine {
namespace {

// Every header stamp writes this value into Marker.
constexpr std::int32_t kStampMarker = 32000;
// The byte budget of one read run. readAhead_ is this divided by RecordSize, but at least 1:
// RecordSize 100 gives 81 slots, and RecordSize 10000 gives 1.
constexpr int kReadRunBytes = 8192;

std::int32_t NextCounter(std::int32_t last) {
  // At kMaxCounter the counter wraps to 1 instead of overflowing, so 2147483647 is followed by 1
  // and 41 by 42.
  return last == kMaxCounter ? 1 : last + 1;
}

// The change stamp only has to differ from its last value; a stamp read
// from a file may already be the largest integer.
std::int32_t WrappingIncrement(std::int32_t value) {
  // The addition is done unsigned, so 2147483647 becomes the bit pattern of -2147483648 without
  // signed overflow.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

}  // namespace

// The local date-time now, as CurrentClock reads it. Turning the clock into
// local time is the costly part and gives the same answer all through one
// second, so it is done once a second; the answer itself is kept for the
// millisecond it stands for.
double TDataFile::LocalNow() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  // A call in the same millisecond answers the cached value at once.
  if (ms.count() == clockMs_) return clockValue_;
  const std::int64_t second = ms.count() / 1000;
  if (second != clockSecond_) {
    const time_t seconds = static_cast<time_t>(second);
    struct tm local {};
    localtime_r(&seconds, &local);
    clockDay_ = DayNumberOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) -
                kDayNumberOf18991230;
    // tm_sec can be 60 in a leap second; clamping it to 59 keeps the value inside the day. For
    // 13:05:42 this gives ((13*60+5)*60+42)*1000 = 47142000.
    clockSecondMs_ = ((local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 1000;
    clockSecond_ = second;
  }
  // The milliseconds within the current second are added, for example 47142000 + 250 = 47142250.
  const std::int32_t timeMs = clockSecondMs_ + static_cast<std::int32_t>(ms.count() % 1000);
  clockMs_ = ms.count();
  // The day number, plus the elapsed milliseconds of the day as a fraction through kMsPerDay.
  clockValue_ = static_cast<double>(clockDay_) + static_cast<double>(timeMs) / kMsPerDay;
  return clockValue_;
}

// ---------------------------------------------------------------------------
// TRecord

void TRecord::Initialize(bool newRecordId) {
  // Zeroing every byte first makes the status byte and every field value start at zero before the
  // number is written.
  std::fill(bytes_.begin(), bytes_.end(), std::uint8_t{0});
  PutRecordNo(bytes_.data(), recordNumber_);
  // Taking an ID advances LastRecordID and marks the header changed.
  if (newRecordId) PutRecordID(bytes_.data(), file_.GetNextFreeRecordID());
}

// ---------------------------------------------------------------------------
// Life

TDataFile::TDataFile(std::string fileName, bool inMemory, bool exclusive, bool readOnly)
    : TFileHandler(std::move(fileName), inMemory, exclusive, readOnly) {}

TDataFile::~TDataFile() {
  try {
    // CloseFile may flush, and a flush may raise.
    CloseFile();
  } catch (...) {
    // Destruction must not throw; the caller who cared flushed first.
  }
}

void TDataFile::CreateDataFile(std::uint16_t languageId, std::uint16_t sortId,
                               std::uint16_t userMajorVersion, std::uint16_t userMinorVersion,
                               bool encrypted, const std::string& password,
                               const std::string& description, std::int32_t blobBlockSize,
                               std::span<const TFieldDefinition> definitions) {
  // No cipher is built in: a table that asks for one cannot be kept.
  if (encrypted) RaiseEngineError(kInvalidPassword, {TableName()});
  (void)password;
  // Checked before the count is narrowed into the 16-bit FieldCount.
  if (definitions.size() > static_cast<std::size_t>(kMaxFieldCount)) {
    RaiseEngineError(kFieldLimits, {TableName()});
  }

  TDataHeader header;
  header.LanguageID = languageId;
  header.SortID = sortId;
  header.UserMajorVersion = userMajorVersion;
  header.UserMinorVersion = userMinorVersion;
  header.Encrypted = 0;
  SetShortString(header.Description, sizeof header.Description, description);
  header.FieldCount = static_cast<std::uint16_t>(definitions.size());
  header.BlobBlockSize = blobBlockSize;

  // The copies have their Reserved bytes cleared, which leaves the caller's definitions untouched.
  std::vector<TFieldDefinition> copies(definitions.begin(), definitions.end());
  int blobFields = 0;
  std::int64_t recordSize = kRecordHeaderSize;
  for (auto& definition : copies) {
    std::memset(definition.Reserved, 0, sizeof definition.Reserved);
    // The blob count grows only for blob fields, because && stops the increment for other types.
    if (definition.DataType == etBlob && ++blobFields > kMaxBlobFields) {
      RaiseEngineError(kTooManyBlobFields, {TableName()});
    }
    // Auto-increment fields are left out of the layout. Every other field must sit exactly at the
    // running offset and takes PhysicalSize plus one byte. A field of PhysicalSize 4 at offset
    // kRecordHeaderSize therefore moves the next expected offset to kRecordHeaderSize + 5.
    if (!definition.IsAutoInc()) {
      if (definition.Offset != recordSize) {
        RaiseEngineError(kInvalidFieldDefinition, {definition.GetName(), TableName()});
      }
      recordSize += definition.PhysicalSize + 1;
    }
  }
  header.BlobFieldCount = static_cast<std::uint16_t>(blobFields);
  // Checked before the size is narrowed to 16 bits for RecordSize.
  if (recordSize > kRecordSizeLimit) RaiseEngineError(kMaxRecordSize, {TableName()});
  // The check gets its own copy, so copies stays as laid out whatever the check does with its
  // argument.
  std::vector<TFieldDefinition> checked = copies;
  if (!StoredDefinitionsValid(checked, static_cast<int>(recordSize))) {
    RaiseEngineError(kInvalidFieldDefinition, {"", TableName()});
  }

  // The counters of an empty file: NextRecordNumber 1 means no slots, and NextFreeRecordNumber 0
  // means an empty free chain. HeaderChanged 1 makes the next flush write the header.
  header.VersionNum = kDataVersion;
  header.NextFreeRecordNumber = 0;
  header.NextRecordNumber = 1;
  header.LastRecordID = 0;
  header.RecordSize = static_cast<std::uint16_t>(recordSize);
  header.LastUpdateStamp = 0;
  header.HeaderChanged = 1;

  // Writes held back for the old contents go with them.
  pendingWrites_ = false;
  headerDue_ = false;
  // The file is created before header_ and definitions_ are replaced, so if CreateFile raises, the
  // old in-memory state stays.
  TFileHandler::CreateFile();
  header_ = header;
  definitions_ = std::move(copies);
  definitionsChanged_ = true;
  // readAhead_ and the cache capacity are set up again for the new record size.
  readAhead_ = std::max(1, kReadRunBytes / header_.RecordSize);
  ResetCache();
  SetCapacity();
}

void TDataFile::OpenFile() {
  TFileHandler::OpenFile();
  try {
    TDataHeader header;
    ReadHeaderBytes(header);
    // In memory, HeaderChanged means changed since loaded, so a freshly read header starts clean
    // and is not rewritten.
    header.HeaderChanged = 0;
    // These bounds are checked before any size from the file is used.
    if (header.FieldCount > kMaxFieldCount || header.RecordSize < kRecordHeaderSize) {
      RaiseEngineError(kHeaderCorrupt, {TableName()});
    }
    if (header.Encrypted != 0) RaiseEngineError(kInvalidPassword, {TableName()});
    header_ = header;
    readAhead_ = std::max(1, kReadRunBytes / header_.RecordSize);
    ReadFields();
    // The layout is checked only after the definitions are loaded, because it compares each one
    // with RecordSize.
    CheckLoadedLayout(header_);
    definitionsChanged_ = false;
    ResetCache();
    SetCapacity();
  } catch (...) {
    definitions_.clear();
    TFileHandler::CloseFile();
    throw;
  }
}

void TDataFile::CloseFile() {
  // Closing a closed file does nothing.
  if (!IsOpen()) return;
  try {
    if (!IsReadOnly()) FlushBuffers();
  } catch (...) {
    pendingWrites_ = false;
    headerDue_ = false;
    ResetCache();
    definitions_.clear();
    TFileHandler::CloseFile();
    throw;
  }
  pendingWrites_ = false;
  headerDue_ = false;
  ResetCache();
  definitions_.clear();
  TFileHandler::CloseFile();
}

void TDataFile::CheckHeaderVersion() const {
  if (header_.VersionNum != kDataVersion) RaiseEngineError(kWrongVersion, {TableName()});
}

void TDataFile::CheckHeader() {
  CheckHeaderVersion();
  // No locale tables are installed: only the default collation is known.
  if (header_.LanguageID != 0) RaiseEngineError(kLanguageDriverMissing, {TableName()});
  if (!StoredDefinitionsValid(definitions_, header_.RecordSize)) {
    RaiseEngineError(kHeaderCorrupt, {TableName()});
  }
  // The file must hold exactly whole slots after H. For example, with two fields and RecordSize
  // 100, a file of H + 300 bytes has 3 slots, so NextRecordNumber must be 4 and
  // NextFreeRecordNumber between 0 and 3.
  const std::int64_t actual = GetSize();
  const std::int64_t h = DefinitionsEnd();
  const std::int64_t recordBytes = actual - h;
  const std::int64_t recordSize = header_.RecordSize;
  if (recordBytes < 0 || recordBytes % recordSize != 0 ||
      header_.NextRecordNumber != recordBytes / recordSize + 1 ||
      header_.NextFreeRecordNumber < 0 || header_.NextFreeRecordNumber > recordBytes / recordSize) {
    RaiseEngineError(kHeaderCorrupt, {TableName()});
  }
}

// ---------------------------------------------------------------------------
// Header and definitions

void TDataFile::ReadHeaderBytes(TDataHeader& header) {
  std::uint8_t bytes[kDataHeaderSize];
  ReadAt(0, bytes, kDataHeaderSize);
  // The raw bytes fill the packed struct, so every multi-byte field is read in host byte order.
  std::memcpy(&header, bytes, kDataHeaderSize);
}

void TDataFile::CheckLoadedLayout(const TDataHeader& header) const {
  // Each field that is not auto-increment needs its extra byte and value to end within RecordSize.
  // The value counts as the larger of its stored PhysicalSize and the size its type implies. With
  // RecordSize 100, a field at 90 with 9 value bytes reaches 100 and fits, while 10 value bytes
  // fails.
  bool fits = header.FieldCount == definitions_.size() && header.RecordSize >= kRecordHeaderSize &&
              header.NextRecordNumber >= 1;
  for (const auto& definition : definitions_) {
    if (!fits) break;
    if (definition.IsAutoInc()) continue;
    const int valueBytes = std::max<int>(definition.PhysicalSize,
                                         PhysicalSizeOf(definition.DataType, definition.Size));
    fits = definition.Offset >= kRecordHeaderSize &&
           definition.Offset + 1 + valueBytes <= header.RecordSize;
  }
  if (!fits) RaiseEngineError(kHeaderCorrupt, {TableName()});
}

void TDataFile::ReadHeader() {
  TDataHeader header;
  ReadHeaderBytes(header);
  header.HeaderChanged = 0;
  // The check runs before the assignment, so a rejected header leaves header_ as it was.
  CheckLoadedLayout(header);
  header_ = header;
  ResetCache();
}

void TDataFile::StampHeader() {
  header_.LastUpdateStamp = WrappingIncrement(header_.LastUpdateStamp);
  header_.Marker = kStampMarker;
  header_.Reserved = 0;
  header_.LastUpdated = LocalNow() - kLastUpdatedBias;
  // The snapshot is taken before HeaderChanged is cleared, so the bytes due carry the flag as it
  // stood.
  std::memcpy(dueHeader_, &header_, kDataHeaderSize);
  headerDue_ = true;
  header_.HeaderChanged = 0;
}

void TDataFile::WriteDueHeader() {
  if (!headerDue_) return;
  WriteAt(0, dueHeader_, kDataHeaderSize);
  headerDue_ = false;
  // OnWritten follows each header write.
  if (OnWritten) OnWritten();
}

void TDataFile::WriteHeader(bool force) {
  if (!force && header_.HeaderChanged == 0) return;
  // What an earlier flush held back goes first, as it would have.
  if (pendingWrites_) SettlePendingWrites();
  // The stamp moves only when the header really reaches the file.
  StampHeader();
  WriteDueHeader();
}

void TDataFile::SettleBuffers() {
  if (!InMemory()) {
    FlushBuffers();
    return;
  }
  // Definitions are written through at once even here; only the header and the record buffers are
  // held back.
  WriteFields();
  if (header_.HeaderChanged != 0) StampHeader();
  // The handler later calls SettlePendingWrites, the override below, when the held bytes must
  // reach the file.
  if (headerDue_ || !dirtyList_.empty()) pendingWrites_ = true;
}

void TDataFile::SettlePendingWrites() {
  // Flushing the record buffers writes the due header as well.
  FlushRecordBuffers();
}

void TDataFile::UpdateHeaderStamp() {
  // The stamp moves without any write. If WriteHeader follows, StampHeader adds one more, so the
  // stamp then moves by two.
  header_.LastUpdateStamp = WrappingIncrement(header_.LastUpdateStamp);
  header_.HeaderChanged = 1;
}

void TDataFile::ReadFields() {
  // The count comes from header_, so the header must be loaded first, as OpenFile does.
  std::vector<TFieldDefinition> definitions(header_.FieldCount);
  if (!definitions.empty()) {
    ReadAt(kDataHeaderSize, definitions.data(),
           static_cast<std::int64_t>(definitions.size()) * kFieldDefinitionSize);
  }
  // Bytes past 247 are run-time state in memory, never taken from a file.
  for (auto& definition : definitions) {
    std::memset(definition.Reserved, 0, sizeof definition.Reserved);
  }
  definitions_ = std::move(definitions);
}

void TDataFile::WriteFields() {
  if (!definitionsChanged_) return;
  if (!definitions_.empty()) {
    // Clearing Reserved on a copy keeps the run-time bytes of the definitions held in memory.
    std::vector<TFieldDefinition> stored = definitions_;
    for (auto& definition : stored) {
      std::memset(definition.Reserved, 0, sizeof definition.Reserved);
    }
    WriteAt(kDataHeaderSize, stored.data(),
            static_cast<std::int64_t>(stored.size()) * kFieldDefinitionSize);
    if (OnWritten) OnWritten();
  }
  // The flag is cleared even when there are no definitions to write.
  definitionsChanged_ = false;
}

void TDataFile::ClearHeader() {
  WriteAt(DefinitionsEnd(), nullptr, 0);
  // The counters return to those of an empty file, while LastBlobSignature is kept. HeaderChanged
  // makes the next flush write them.
  header_.LastUpdateStamp = 0;
  header_.NextFreeRecordNumber = 0;
  header_.NextRecordNumber = 1;
  header_.LastRecordID = 0;
  header_.HeaderChanged = 1;
  // Cached slots lie beyond the cut; writing them back would regrow it.
  ResetCache();
}

bool TDataFile::CheckForChanges() {
  TDataHeader header;
  ReadHeaderBytes(header);
  // Only the stamp is compared: an unchanged stamp keeps the cache and the cached header.
  if (header.LastUpdateStamp == header_.LastUpdateStamp) return false;
  header.HeaderChanged = 0;
  // The check runs before the assignment, so a rejected header leaves header_ and the cache as
  // they were.
  CheckLoadedLayout(header);
  header_ = header;
  ResetCache();
  return true;
}

void TDataFile::UpdateHeader(const std::string& password, const std::string& description,
                             std::int32_t lastRecordId, std::uint16_t userMajorVersion,
                             std::uint16_t userMinorVersion) {
  // The password only matters for enciphered tables, which are not kept.
  (void)password;
  SetShortString(header_.Description, sizeof header_.Description, description);
  header_.LastRecordID = lastRecordId;
  header_.UserMajorVersion = userMajorVersion;
  header_.UserMinorVersion = userMinorVersion;
  // The stamp moves only when this header is written.
  header_.HeaderChanged = 1;
}

// ---------------------------------------------------------------------------
// Counters and slots

std::int32_t TDataFile::GetNextFreeRecordID() {
  // For example, LastRecordID 41 becomes 42, which is both stored and answered.
  header_.LastRecordID = NextCounter(header_.LastRecordID);
  header_.HeaderChanged = 1;
  return header_.LastRecordID;
}

void TDataFile::SetNextFreeRecordID(std::int32_t recordId) {
  // An equal value leaves HeaderChanged alone, so nothing is rewritten for it.
  if (header_.LastRecordID == recordId) return;
  header_.LastRecordID = recordId;
  header_.HeaderChanged = 1;
}

std::int32_t TDataFile::GetNextFreeBlobSignature() {
  header_.LastBlobSignature = NextCounter(header_.LastBlobSignature);
  header_.HeaderChanged = 1;
  return header_.LastBlobSignature;
}

std::int32_t TDataFile::GetNextFreeRecordNumber() const {
  // Deleted slots are reused only with a primary index. For example, with chain head 7 and
  // NextRecordNumber 20, this answers 7 with a primary index and 20 without.
  if (header_.NextFreeRecordNumber != 0 && hasPrimaryIndex_) return header_.NextFreeRecordNumber;
  return header_.NextRecordNumber;
}

void TDataFile::SetNextFreeRecordNumber(std::int32_t recordNumber) {
  if (header_.NextFreeRecordNumber == recordNumber) return;
  header_.NextFreeRecordNumber = recordNumber;
  header_.HeaderChanged = 1;
}

TRecord* TDataFile::GetNextFreeRecord() {
  const std::int32_t slot = GetNextFreeRecordNumber();
  // Reuse means any slot short of the end of the file.
  const bool reuse = slot != header_.NextRecordNumber;
  TRecord* record = GetRecord(slot);
  if (record == nullptr) return nullptr;
  if (reuse && GetRecordStatus(record->Data()) == kRecordActive) {
    // A chain that leads to a live record is damage; reusing the slot would
    // overwrite that record.
    PutRecord(record);
    RaiseEngineError(kRecordBuffersCorrupt, {TableName()});
  }
  // The new head is the link in bytes 1..4 of the taken slot, or 0 when its status byte is 0. With
  // a chain 7 → 3, taking 7 reads link 3, so the next call hands out 3.
  SetNextFreeRecordNumber(GetRecordStatus(record->Data()) != 0 ? GetRecordNo(record->Data()) : 0);
  return record;
}

void TDataFile::SetNextFreeRecord(TRecord* record) {
  std::uint8_t* bytes = record->Data();
  PutRecordStatus(bytes, kRecordDeleted);
  const std::int32_t head = GetNextFreeRecordNumber();
  // With chain head 3, deleting slot 9 writes link 3 into slot 9, and slot 9 becomes the head.
  // When GetNextFreeRecordNumber answers NextRecordNumber, as it always does without a primary
  // index, the link is 0 and ends the chain.
  PutRecordNo(bytes, head == header_.NextRecordNumber ? 0 : head);
  record->MarkDirty();
  SetNextFreeRecordNumber(record->RecordNumber());
}

// ---------------------------------------------------------------------------
// Getters

int TDataFile::GetBlobBlockSize() const {
  // A stored 0 reads as kDefaultBlobBlockSize.
  return header_.BlobBlockSize == 0 ? kDefaultBlobBlockSize : header_.BlobBlockSize;
}

std::string TDataFile::GetDescription() const {
  return GetShortString(header_.Description, sizeof header_.Description);
}

std::int64_t TDataFile::DefinitionsEnd() const {
  // The product is taken in 64 bits, so a large field count cannot overflow it.
  return kDataHeaderSize + static_cast<std::int64_t>(kFieldDefinitionSize) * header_.FieldCount;
}

std::int64_t TDataFile::GetFileSize() const {
  // Counts only slots in use (NextRecordNumber - 1), not what lies beyond on the file.
  return DefinitionsEnd() +
         static_cast<std::int64_t>(header_.RecordSize) * (header_.NextRecordNumber - 1);
}

std::int64_t TDataFile::SlotOffset(std::int32_t recordNumber) const {
  // Slot 1 starts at H. With RecordSize 100, slot 5 starts at H + 400; the product is 64-bit, so
  // large record numbers cannot overflow.
  return DefinitionsEnd() + static_cast<std::int64_t>(recordNumber - 1) * header_.RecordSize;
}

const TFieldDefinition& TDataFile::GetFieldDefinitionByPos(int position) const {
  // Positions are 1-based; 0 and any position past the last definition both raise.
  if (position < 1 || position > static_cast<int>(definitions_.size())) {
    RaiseEngineError(kInvalidFieldDefinition, {std::to_string(position), TableName()});
  }
  return definitions_[static_cast<std::size_t>(position - 1)];
}

const TFieldDefinition* TDataFile::GetFieldDefinitionByName(const std::string& name) const {
  // FindFieldByName answers a negative index when no field has the name.
  const int index = FindFieldByName(definitions_, name);
  return index < 0 ? nullptr : &definitions_[static_cast<std::size_t>(index)];
}

int TDataFile::GetFieldNumber(const std::string& name) const {
  const TFieldDefinition* definition = GetFieldDefinitionByName(name);
  return definition == nullptr ? 0 : definition->FieldNo;
}

void TDataFile::UpdateFieldDefinitionByPos(int position, const TFieldDefinition& definition) {
  // Raises for a bad position before the vector is indexed.
  GetFieldDefinitionByPos(position);  // range check
  TFieldDefinition& slot = definitions_[static_cast<std::size_t>(position - 1)];
  const TFieldDefinition previous = slot;
  // The new definition is tried in place against the whole layout; if the check raises, the old
  // one is put back, so definitions_ never keeps a layout that fails.
  slot = definition;
  try {
    CheckLoadedLayout(header_);
  } catch (...) {
    slot = previous;  // a definition that leaves the record is refused
    throw;
  }
  // Only an accepted change is marked; it reaches the file at the next WriteFields.
  definitionsChanged_ = true;
}

}  // namespace horvane::engine
