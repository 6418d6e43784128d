// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The record cache of TDataFile: fetching slots, recycling buffers, and
// writing dirty buffers back in runs.
//
// The cache is a hash table of buffers by record number plus an intrusive
// most-recently-used list. Buffers are never freed while the file is open:
// recycled ones go to a spare stack, so steady appends allocate nothing.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/public/EngineError.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/FileList.h"
#include "engine/storage/Record.h"

namespace horvane::engine {
namespace {

constexpr int kCacheBytes = 16384;
constexpr int kMaxCacheRecords = 8192;
constexpr int kCacheGrowth = 64;
constexpr std::int64_t kBufferStep = 4096;
constexpr std::size_t kFirstBuckets = 64;

}  // namespace

void TDataFile::SetCapacity() {
  capacity_ =
      std::max(1, std::min(kCacheBytes / std::max<int>(header_.RecordSize, 1), kMaxCacheRecords));
}

void TDataFile::ResetCache() {
  for (TRecord* record : dirtyList_) record->listed_ = false;
  dirtyList_.clear();
  for (TRecord*& bucket : buckets_) {
    for (TRecord* record = bucket; record != nullptr;) {
      TRecord* next = record->nextInBucket_;
      Release(record);
      record = next;
    }
    bucket = nullptr;
  }
  cachedCount_ = 0;
  newest_ = nullptr;
  oldest_ = nullptr;
  readFirst_ = 0;
  readLast_ = -1;
}

void TDataFile::FreeRecordBuffers() {
  // Buffers a write-behind flush settled are as good as written.
  if (pendingWrites_) SettlePendingWrites();
  ResetCache();
}

void TDataFile::AdjustRecordBuffers() {
  SetCapacity();
  for (TRecord* record = oldest_;
       record != nullptr && static_cast<int>(cachedCount_) > capacity_;) {
    TRecord* newer = record->newer_;
    if (record->useCount_ == 0 && !record->dirty_) {
      RemoveCached(record);
      Release(record);
    }
    record = newer;
  }
}

void TDataFile::Release(TRecord* record) {
  record->dirty_ = false;
  record->useCount_ = 0;
  record->recordNumber_ = 0;
  record->newer_ = nullptr;
  record->older_ = nullptr;
  record->nextInBucket_ = nullptr;
  spare_.push_back(record);
}

void TDataFile::Unlink(TRecord* record) {
  if (record->newer_ != nullptr) record->newer_->older_ = record->older_;
  if (record->older_ != nullptr) record->older_->newer_ = record->newer_;
  if (newest_ == record) newest_ = record->older_;
  if (oldest_ == record) oldest_ = record->newer_;
  record->newer_ = nullptr;
  record->older_ = nullptr;
}

void TDataFile::TouchFront(TRecord* record) {
  if (newest_ == record) return;
  Unlink(record);
  record->older_ = newest_;
  if (newest_ != nullptr) newest_->newer_ = record;
  newest_ = record;
  if (oldest_ == nullptr) oldest_ = record;
}

void TDataFile::GrowBuckets() {
  std::vector<TRecord*> old(std::max<std::size_t>(kFirstBuckets, buckets_.size() * 2), nullptr);
  old.swap(buckets_);
  for (TRecord* chain : old) {
    while (chain != nullptr) {
      TRecord* next = chain->nextInBucket_;
      TRecord*& bucket = BucketOf(chain->recordNumber_);
      chain->nextInBucket_ = bucket;
      bucket = chain;
      chain = next;
    }
  }
}

void TDataFile::InsertCached(TRecord* record) {
  if (cachedCount_ >= buckets_.size()) GrowBuckets();
  TRecord*& bucket = BucketOf(record->recordNumber_);
  record->nextInBucket_ = bucket;
  bucket = record;
  ++cachedCount_;
  TouchFront(record);
}

void TDataFile::RemoveCached(TRecord* record) {
  Unlink(record);
  if (buckets_.empty()) return;
  for (TRecord** link = &BucketOf(record->recordNumber_); *link != nullptr;
       link = &(*link)->nextInBucket_) {
    if (*link == record) {
      *link = record->nextInBucket_;
      record->nextInBucket_ = nullptr;
      --cachedCount_;
      return;
    }
  }
}

TRecord* TDataFile::FindCached(std::int32_t recordNumber) {
  if (newest_ != nullptr && newest_->recordNumber_ == recordNumber) return newest_;
  if (buckets_.empty()) return nullptr;
  TRecord* record = BucketOf(recordNumber);
  while (record != nullptr && record->recordNumber_ != recordNumber) record = record->nextInBucket_;
  return record;
}

TRecord* TDataFile::TakeBuffer() {
  TRecord* record = nullptr;
  if (static_cast<int>(cachedCount_) >= capacity_) {
    for (int attempt = 0; attempt < 2 && record == nullptr; ++attempt) {
      for (TRecord* r = oldest_; r != nullptr; r = r->newer_) {
        if (!r->dirty_ && r->useCount_ == 0 &&
            (r->recordNumber_ < readFirst_ || r->recordNumber_ > readLast_)) {
          record = r;
          break;
        }
      }
      if (record != nullptr || attempt == 1) break;
      if (!FlushRecordBuffers()) break;
    }
    if (record != nullptr) {
      RemoveCached(record);
      record->dirty_ = false;
      record->useCount_ = 0;
    } else {
      capacity_ += kCacheGrowth;
    }
  }
  if (record == nullptr) {
    if (!spare_.empty()) {
      record = spare_.back();
      spare_.pop_back();
    } else {
      pool_.push_back(std::unique_ptr<TRecord>(new TRecord(*this)));
      record = pool_.back().get();
    }
  }
  record->bytes_.resize(header_.RecordSize);
  return record;
}

TRecord* TDataFile::FetchRecord(std::int32_t recordNumber, TReadDirection direction) {
  if (recordNumber <= 0 || recordNumber > header_.NextRecordNumber) {
    RaiseEngineError(kRecordBuffersCorrupt, {TableName()});
  }
  if (recordNumber == header_.NextRecordNumber) {
    if (recordNumber > kMaxRecordNumber ||
        DefinitionsEnd() + static_cast<std::int64_t>(recordNumber) * header_.RecordSize >
            kMaxDataFileSize) {
      RaiseEngineError(kTableFull, {TableName()});
    }
    TRecord* record = TakeBuffer();
    std::fill(record->bytes_.begin(), record->bytes_.end(), std::uint8_t{0});
    record->recordNumber_ = recordNumber;
    // A slot counted in the header always reaches the file, even if the
    // caller never changes it, so the file length keeps matching the count.
    SetDirty(record);
    InsertCached(record);
    header_.NextRecordNumber += 1;
    header_.HeaderChanged = 1;
    record->useCount_ += 1;
    return record;
  }

  TRecord* record = FindCached(recordNumber);
  if (record == nullptr) {
    if (OnBeforeRead && !OnBeforeRead()) return nullptr;
    record = ReadRun(recordNumber, direction);
  }
  if (record == nullptr || record->recordNumber_ != recordNumber) {
    RaiseEngineError(kRecordBuffersCorrupt, {TableName()});
  }
  TouchFront(record);
  record->useCount_ += 1;
  return record;
}

void TDataFile::ReadRecords(std::int32_t first, std::int32_t count, std::uint8_t* out) {
  if (count <= 0) return;
  if (first < 1 || static_cast<std::int64_t>(first) + count - 1 > GetPhysicalRecordsUsed()) {
    RaiseEngineError(kRecordBuffersCorrupt, {TableName()});
  }
  if (OnBeforeRead && !OnBeforeRead()) RaiseEngineError(kRecordBuffersCorrupt, {TableName()});
  const auto recordSize = static_cast<std::size_t>(header_.RecordSize);
  // Reading through the handler settles what is due on the file first.
  ReadAt(SlotOffset(first), out, static_cast<std::int64_t>(count) * header_.RecordSize);
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t* record = out + static_cast<std::size_t>(i) * recordSize;
    // As a read into the cache does: active records carry their own slot
    // number in bytes 1..4.
    if (GetRecordStatus(record) == kRecordActive) PutRecordNo(record, first + i);
  }
  // A buffer still dirty after settling is what GetRecord would answer.
  for (const TRecord* record : dirtyList_) {
    const std::int32_t n = record->recordNumber_;
    if (record->dirty_ && n >= first && n - first < count) {
      std::memcpy(out + static_cast<std::size_t>(n - first) * recordSize, record->bytes_.data(),
                  recordSize);
    }
  }
}

void TDataFile::CopyRecord(std::int32_t recordNumber, std::uint8_t* out) {
  if (recordNumber < 1 || recordNumber >= header_.NextRecordNumber) {
    RaiseEngineError(kRecordBuffersCorrupt, {TableName()});
  }
  const auto recordSize = static_cast<std::size_t>(header_.RecordSize);
  // A cached buffer is the slot as it stands, written to the file or not.
  if (const TRecord* cached = FindCached(recordNumber); cached != nullptr || !InMemory()) {
    TRecord* held = cached != nullptr ? const_cast<TRecord*>(cached) : GetRecord(recordNumber);
    if (held == nullptr) RaiseEngineError(kRecordBuffersCorrupt, {TableName()});
    std::memcpy(out, held->Data(), recordSize);
    if (cached == nullptr) PutRecord(held);
    return;
  }
  if (OnBeforeRead && !OnBeforeRead()) RaiseEngineError(kRecordBuffersCorrupt, {TableName()});
  // Reading through the handler settles what is due on the file first.
  ReadAt(SlotOffset(recordNumber), out, static_cast<std::int64_t>(recordSize));
  // As a read into the cache does: active records carry their own slot
  // number in bytes 1..4.
  if (GetRecordStatus(out) == kRecordActive) PutRecordNo(out, recordNumber);
}

TRecord* TDataFile::ReadRun(std::int32_t recordNumber, TReadDirection direction) {
  const std::int32_t lastSlot = header_.NextRecordNumber - 1;
  std::int32_t first = recordNumber;
  std::int32_t last = recordNumber;
  // Reading ahead pays when slots are visited in order; a miss far from the
  // one before (a walk in the order of an index, a seek) reads its slot
  // alone instead of filling the cache with slots nobody asks for.
  const bool inOrder = std::abs(static_cast<std::int64_t>(recordNumber) - lastMiss_) <= readAhead_;
  lastMiss_ = recordNumber;
  if (inOrder && direction == TReadDirection::Forward) {
    last = static_cast<std::int32_t>(
        std::min<std::int64_t>(lastSlot, static_cast<std::int64_t>(recordNumber) + readAhead_ - 1));
  } else if (inOrder) {
    first = std::max<std::int32_t>(1, recordNumber - readAhead_ + 1);
  }
  const int recordSize = header_.RecordSize;
  // Slots past the end of the file are buffers here still to be written;
  // reading ahead stops before them. The wanted slot is read whatever.
  if (last > recordNumber) {
    const std::int64_t onFile = (GetSize() - DefinitionsEnd()) / recordSize;
    if (last > onFile) {
      last = static_cast<std::int32_t>(std::max<std::int64_t>(recordNumber, onFile));
    }
  }
  const std::int64_t bytes = static_cast<std::int64_t>(last - first + 1) * recordSize;
  ResizeBuffer(bytes, kBufferStep, readBuffer_);
  ReadAt(SlotOffset(first), readBuffer_.data(), bytes);

  readFirst_ = first;
  readLast_ = last;
  struct TReadWindowGuard {
    TDataFile& file;
    ~TReadWindowGuard() { file.readFirst_ = 0, file.readLast_ = -1; }
  } windowGuard{*this};
  auto fill = [&](std::int32_t number) {
    TRecord* record = TakeBuffer();
    std::memcpy(record->bytes_.data(),
                readBuffer_.data() + static_cast<std::size_t>(number - first) * recordSize,
                static_cast<std::size_t>(recordSize));
    record->recordNumber_ = number;
    // Active records carry their own slot number in bytes 1..4.
    if (GetRecordStatus(record->bytes_.data()) == kRecordActive) {
      PutRecordNo(record->bytes_.data(), number);
    }
    InsertCached(record);
    return record;
  };
  // The wanted slot first and held, so filling the rest cannot recycle it.
  TRecord* wanted = fill(recordNumber);
  wanted->useCount_ += 1;
  for (std::int32_t number = first; number <= last; ++number) {
    if (number != recordNumber && FindCached(number) == nullptr) fill(number);
  }
  wanted->useCount_ -= 1;
  return wanted;
}

bool TDataFile::FlushRecordBuffers() {
  // Writes held back by SettleBuffers go out with these; the header after
  // the records, as a flush writes them.
  const bool settling = pendingWrites_;
  pendingWrites_ = false;
  const int recordSize = header_.RecordSize;
  auto flushable = [&](const TRecord* r) {
    return r->dirty_ && r->useCount_ == 0 &&
           (r->recordNumber_ < readFirst_ || r->recordNumber_ > readLast_);
  };
  // Buffers written or released since they were listed leave the list;
  // dirty ones that cannot be written now stay for a later flush.
  std::vector<TRecord*>& due = dirtyList_;
  const auto byNumber = [](const TRecord* a, const TRecord* b) {
    return a->recordNumber_ < b->recordNumber_;
  };
  // Appends list their buffers in order already.
  if (!std::is_sorted(due.begin(), due.end(), byNumber)) std::sort(due.begin(), due.end(), byNumber);
  bool wrote = false;
  std::size_t kept = 0;
  std::size_t i = 0;
  while (i < due.size()) {
    if (!flushable(due[i])) {
      if (due[i]->dirty_) {
        due[kept++] = due[i];
      } else {
        due[i]->listed_ = false;
      }
      ++i;
      continue;
    }
    // A run of consecutive slots goes out in one write.
    std::size_t end = i + 1;
    while (end < due.size() && flushable(due[end]) &&
           due[end]->recordNumber_ == due[end - 1]->recordNumber_ + 1) {
      ++end;
    }
    writePieces_.clear();
    for (std::size_t k = i; k < end; ++k) writePieces_.push_back(due[k]->bytes_.data());
    try {
      WritePiecesAt(SlotOffset(due[i]->recordNumber_), writePieces_.data(),
                    static_cast<std::int64_t>(end - i), recordSize);
    } catch (...) {
      // What was not written stays listed, and held back.
      for (std::size_t k = i; k < due.size(); ++k) due[kept++] = due[k];
      due.resize(kept);
      pendingWrites_ = settling;
      throw;
    }
    for (std::size_t k = i; k < end; ++k) {
      due[k]->dirty_ = false;
      due[k]->listed_ = false;
    }
    wrote = true;
    i = end;
  }
  due.resize(kept);
  if (wrote && OnWritten) OnWritten();
  if (settling) WriteDueHeader();
  return wrote;
}

bool TDataFile::FlushBuffers(bool osFlush) {
  const bool changed = header_.HeaderChanged != 0 || definitionsChanged_;
  bool wrote = FlushRecordBuffers();
  WriteHeader(false);
  WriteFields();
  wrote = wrote || changed;
  if (wrote && osFlush) Flush();
  return wrote;
}

}  // namespace horvane::engine
