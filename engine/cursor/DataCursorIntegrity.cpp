// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The integrity check of a whole table, seen through a cursor: the index
// file's own check, then the agreement between the records and every
// index, the record count, the record IDs and the chain of deleted slots.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/cursor/BlobIntegrity.h"
#include "engine/cursor/DataCursorState.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/IndexIntegrity.h"
#include "engine/storage/Record.h"

namespace horvane::engine {

namespace {

void Problem(TIntegrityReport& report, std::int32_t record, const std::string& message) {
  TIntegrityProblem problem;
  problem.Message = "record " + std::to_string(record) + ": " + message;
  report.Problems.push_back(std::move(problem));
}

// The record IDs met so far. IDs up to a bound that sound tables stay
// under are marked in a bitmap; others, from damaged records, go to a set.
class TRecordIds {
 public:
  explicit TRecordIds(std::int32_t records)
      : seen_(static_cast<std::size_t>(std::max(records, 0)) * 2 + 1024) {}

  // False when the ID was met before.
  bool Insert(std::int32_t id) {
    highest_ = empty_ ? id : std::max(highest_, id);
    empty_ = false;
    if (id >= 0 && static_cast<std::size_t>(id) < seen_.size()) {
      if (seen_[static_cast<std::size_t>(id)]) return false;
      seen_[static_cast<std::size_t>(id)] = true;
      return true;
    }
    return others_.insert(id).second;
  }
  bool Empty() const { return empty_; }
  std::int32_t Highest() const { return highest_; }

 private:
  std::vector<bool> seen_;
  std::set<std::int32_t> others_;
  std::int32_t highest_ = 0;
  bool empty_ = true;
};

}  // namespace

TIntegrityReport TDataCursor::CheckTableIntegrity() {
  CheckOpenCursor();
  TState& s = *s_;
  TTableReadLock lock(*s.table);
  TIntegrityReport report = CheckIndexFileIntegrity(*s.indexFile);
  if (!report.Ok()) {
    // Records cannot be held against damaged indexes, but the blobs are
    // found from the records in slot order and can still be checked.
    CheckBlobs(report);
    return report;
  }

  const std::int32_t used = s.PhysicalRecordsUsed();
  std::vector<std::uint8_t> rec(static_cast<std::size_t>(s.recordSize));
  // Expected keys are kept at the length the index file gives them, which
  // is the length they are compared at.
  std::vector<TExpectedIndexEntries> expected(kIndexSlotCount);
  // A key built at the length it is kept at is built in place, in room
  // made for every slot at the start (`filled` entries of it in use);
  // others are cut or padded on the way in.
  std::vector<std::size_t> filled(kIndexSlotCount);
  std::vector<bool> inPlace(kIndexSlotCount);
  const auto prepare = [&](int slot, std::size_t builtSize) {
    TExpectedIndexEntries& entries = expected[static_cast<std::size_t>(slot)];
    entries.KeySize = std::min<int>(s.indexFile->GetKeySize(slot), kMaxKeySize);
    const auto keySize = static_cast<std::size_t>(entries.KeySize);
    const auto records = static_cast<std::size_t>(used);
    if (builtSize == keySize) {
      inPlace[static_cast<std::size_t>(slot)] = true;
      entries.Keys.resize(records * keySize);
      entries.Records.resize(records);
    } else {
      entries.Keys.reserve(records * keySize);
      entries.Records.reserve(records);
    }
  };
  s.ForEachIndex(
      [&](int slot) { prepare(slot, s.keyContexts[static_cast<std::size_t>(slot)].KeySize); });
  prepare(kSysDeletedSlot, kSysDeletedKeySize);
  // Room for the key of record `n` in the expected entries of `slot`.
  const auto keep = [&](int slot, std::int32_t n) {
    TExpectedIndexEntries& entries = expected[static_cast<std::size_t>(slot)];
    std::size_t& at = filled[static_cast<std::size_t>(slot)];
    const auto keySize = static_cast<std::size_t>(entries.KeySize);
    entries.Records[at] = n;
    return std::span(entries.Keys).subspan(at++ * keySize, keySize);
  };
  std::vector<std::uint8_t> key;
  TRecordIds ids(used);
  std::set<std::int32_t> deleted;
  std::int32_t active = 0;
  const std::int32_t lastId = s.dataFile->GetLastRecordID();
  // Slots are read a batch at a time straight from the file rather than one
  // by one through the record cache: the same bytes, far fewer steps.
  constexpr std::int32_t kScanBatch = 1024;
  const auto recordSize = static_cast<std::size_t>(s.recordSize);
  std::vector<std::uint8_t> batch(static_cast<std::size_t>(std::min(used, kScanBatch)) *
                                  recordSize);
  for (std::int32_t n = 1; n <= used; ++n) {
    const std::int32_t inBatch = (n - 1) % kScanBatch;
    if (inBatch == 0) s.dataFile->ReadRecords(n, std::min(kScanBatch, used - n + 1), batch.data());
    const std::uint8_t* stored = batch.data() + static_cast<std::size_t>(inBatch) * recordSize;
    const std::int32_t id = GetRecordID(stored);
    if (!ids.Insert(id)) Problem(report, n, "record ID " + std::to_string(id) + " twice");
    if (id < 1) Problem(report, n, "record ID " + std::to_string(id) + " out of range");
    if (stored[0] == kRecordActive) {
      ++active;
      if (GetRecordNo(stored) != n) Problem(report, n, "slot number does not match");
      s.ForEachIndex([&](int slot) {
        if (inPlace[static_cast<std::size_t>(slot)]) {
          s.BuildKey(slot, stored, keep(slot, n));
          return;
        }
        key.assign(s.keyContexts[static_cast<std::size_t>(slot)].KeySize, 0);
        s.BuildKey(slot, stored, key);
        expected[static_cast<std::size_t>(slot)].Add(key, n);
      });
    } else if (stored[0] == kRecordDeleted) {
      deleted.insert(n);
    } else {
      Problem(report, n, "status byte " + std::to_string(stored[0]));
      continue;
    }
    if (inPlace[kSysDeletedSlot]) {
      s.BuildDeletedKey(stored[0], id, keep(kSysDeletedSlot, n));
      continue;
    }
    key.assign(kSysDeletedKeySize, 0);
    s.BuildDeletedKey(stored[0], id, key);
    expected[kSysDeletedSlot].Add(key, n);
  }
  // The room not taken (slots neither active nor deleted) goes.
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    if (!inPlace[static_cast<std::size_t>(slot)]) continue;
    TExpectedIndexEntries& entries = expected[static_cast<std::size_t>(slot)];
    const std::size_t count = filled[static_cast<std::size_t>(slot)];
    entries.Keys.resize(count * static_cast<std::size_t>(entries.KeySize));
    entries.Records.resize(count);
  }
  if (!ids.Empty() && ids.Highest() > lastId && lastId != 0) {
    TIntegrityProblem problem;
    problem.Message = "a record ID above the last one handed out";
    report.Problems.push_back(problem);
  }
  if (active != s.indexFile->GetActualRecordCount()) {
    TIntegrityProblem problem;
    problem.Message = "record count " + std::to_string(s.indexFile->GetActualRecordCount()) +
                      " but " + std::to_string(active) + " active records";
    report.Problems.push_back(problem);
  }
  s.ForEachIndex([&](int slot) {
    CheckIndexEntries(*s.indexFile, slot, std::move(expected[static_cast<std::size_t>(slot)]),
                      report);
  });
  CheckIndexEntries(*s.indexFile, kSysDeletedSlot, std::move(expected[kSysDeletedSlot]), report);

  // The chain of deleted slots: only deleted slots, each once, all of them
  // when the table reuses slots.
  std::set<std::int32_t> chained;
  for (std::int32_t n = s.dataFile->GetHeader().NextFreeRecordNumber; n != 0;) {
    if (n < 1 || n > used || deleted.count(n) == 0 || !chained.insert(n).second) {
      Problem(report, n, "bad link in the chain of deleted slots");
      break;
    }
    s.ReadSlot(n, rec.data());
    n = GetRecordNo(rec.data());
  }
  if (s.HasPrimary() && chained.size() != deleted.size()) {
    TIntegrityProblem problem;
    problem.Message = "deleted slots missing from the chain";
    report.Problems.push_back(problem);
  }
  CheckBlobs(report);
  return report;
}

void TDataCursor::CheckBlobs(TIntegrityReport& report) {
  if (TBlobFile* blobs = s_->table->BlobFile()) {
    CheckBlobFileIntegrity(*blobs, CollectBlobReferences(*this), report);
  }
}

}  // namespace horvane::engine
