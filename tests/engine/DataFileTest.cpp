// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/DataFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Record.h"
#include "tests/engine/EngineTestUtil.h"

namespace horvane::engine {
namespace {

using test_util::MakeField;

// Tests the storage engine's data file. A fixture creates a memory table per test from field
// definitions, appends and deletes records through the free-record chain, and reads or patches the
// raw file bytes to check the header. Cases cover header values and sizes, record and blob
// counters wrapping past the largest 32-bit integer, refusal of damaged headers on open, and range
// checks on record numbers. Further cases cover the record cache, which recycles buffers, grows
// while buffers are held and flushes only released dirty buffers, and a write-behind file compared
// with one flushed after every change. The randomized tests use a fixed-seed linear congruential
// generator and compare against an in-memory model.
std::vector<TFieldDefinition> TimeTrxFields() {
  std::vector<TFieldDefinition> defs = {
      MakeField(1, "Record Number", ftAutoInc), MakeField(2, "Employee ID", ftString, 25),
      MakeField(3, "Start Time", ftString, 10), MakeField(4, "Stop Time", ftString, 10),
      MakeField(5, "Elapsed", ftTime)};
  // AssignFieldOffsets fills in each definition's Offset. CreateDataFile refuses a definition
  // whose offset is left at 0, as CreationLimits shows.
  AssignFieldOffsets(defs, "timetrx");
  return defs;
}

std::vector<TFieldDefinition> StreamTabFields() {
  std::vector<TFieldDefinition> defs = {MakeField(1, "Record Number", ftInteger),
                                        MakeField(2, "Pay Period Beginning Date", ftDate),
                                        MakeField(3, "Pay Period Ending Date", ftDate),
                                        MakeField(4, "Trx Stream Blob", ftBlob),
                                        MakeField(5, "Empl Stream Blob", ftBlob),
                                        MakeField(6, "Desc Stream Blob", ftBlob),
                                        MakeField(7, "Settings Stream Blob", ftBlob)};
  AssignFieldOffsets(defs, "Stream");
  return defs;
}

// Runs the action and returns the code of the EEngineError it throws, or 0 when it returns
// normally. Any other exception passes through to the test.
int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EEngineError& e) {
    return e.Code();
  }
  return 0;
}

// A memory data file of its own per test, removed afterwards.
class DataFileTest : public ::testing::Test {
 protected:
  // Each test gets a file named after itself, so no two tests share a file.
  void SetUp() override {
    name_ = std::string("core_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
            ".DAT";
  }
  // The data file is closed before the file is deleted. The looping tests call this by hand
  // between cases, so each case starts from a fresh file.
  void TearDown() override {
    file_.reset();
    TFileList::Instance().DeleteFile(name_, true);
  }

  // Flushing at once puts the header and definitions on the file before any test reads bytes. With
  // primaryIndex false, deleted slots are not taken again by appends.
  void Create(const std::vector<TFieldDefinition>& defs, bool primaryIndex = true) {
    file_ = std::make_unique<TDataFile>(name_, true);
    file_->SetTableName("timetrx");
    file_->CreateDataFile(0, 0, 1, 0, false, "", "Time lines", 0, defs);
    file_->SetHasPrimaryIndex(primaryIndex);
    file_->FlushBuffers();
  }
  // Closes the file and opens it again as a table's first cursor would.
  void Reopen() {
    // The old object is released first because tables open exclusively and the new object needs
    // the file.
    file_.reset();
    file_ = std::make_unique<TDataFile>(name_, true);
    file_->OpenFile();
    file_->CheckHeader();
  }
  // Takes a free slot, writes employee into field 2 and returns the slot number. The tests read
  // that name back at byte 10 of the record.
  std::int32_t Append(const char* employee = "SMITH") {
    TRecord* record = file_->GetNextFreeRecord();
    record->Initialize(true);
    std::uint8_t value[26] = {};
    // The buffer is one byte longer than the 25-character field and starts zeroed, so even a
    // 25-character name stays terminated.
    std::strncpy(reinterpret_cast<char*>(value), employee, 25);
    InternalPutField(file_->GetFieldDefinitionByPos(2), record->Data(), value);
    record->MarkDirty();
    // The slot is read before PutRecord hands the buffer back to the cache.
    const std::int32_t slot = record->RecordNumber();
    file_->PutRecord(record);
    return slot;
  }
  void Delete(std::int32_t slot) {
    // The record is linked into the free chain and then released. On a table with a primary index,
    // the next append takes this slot first.
    TRecord* record = file_->GetRecord(slot);
    file_->SetNextFreeRecord(record);
    file_->PutRecord(record);
  }
  // The open data file holds the only handle (tables open exclusively).
  std::vector<std::uint8_t> FileBytes() {
    // Reads through the open data file rather than through a second handle.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file_->GetSize()));
    file_->ReadAt(0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
  }
  void PatchFile(std::int64_t offset, const std::vector<std::uint8_t>& bytes) {
    // Opens a separate writer, so callers must reset file_ first. The writer closes when it leaves
    // scope, before the next open.
    TFileHandler writer(name_, true, false);
    writer.OpenFile();
    writer.WriteAt(offset, bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }

  std::string name_;
  std::unique_ptr<TDataFile> file_;
};

TEST_F(DataFileTest, NewTablesHaveHeaderAndDefinitionsOnly) {
  struct Case {
    std::vector<TFieldDefinition> defs;
    std::int64_t size;
    int recordSize;
    int blobFields;
  };
  // Each size is the 127-byte header plus 768 bytes per definition, with no record slots yet: 127
  // + 5 * 768 = 3967 and 127 + 7 * 768 = 5503.
  const Case cases[] = {{TimeTrxFields(), 3967, 65, 0}, {StreamTabFields(), 5503, 60, 4}};
  for (const auto& c : cases) {
    Create(c.defs);
    EXPECT_EQ(file_->GetSize(), c.size);
    EXPECT_EQ(file_->GetFileSize(), c.size);
    const auto bytes = FileBytes();
    EXPECT_EQ(LoadI32(bytes.data() + 0), 1);  // one header write so far
    // Byte 8 is the version. The damaged-file test shows that a 4 there is refused.
    EXPECT_EQ(bytes[8], 5);
    // Byte 9 holds the free-chain head and byte 13 the next record number, which starts at 1 on an
    // empty table.
    EXPECT_EQ(LoadI32(bytes.data() + 9), 0);
    EXPECT_EQ(LoadI32(bytes.data() + 13), 1);
    EXPECT_EQ(LoadI32(bytes.data() + 17), 0);
    // Record size, field count and blob field count follow as 16-bit values at 21, 23 and 25.
    EXPECT_EQ(LoadU16(bytes.data() + 21), c.recordSize);
    EXPECT_EQ(LoadU16(bytes.data() + 23), c.defs.size());
    EXPECT_EQ(LoadU16(bytes.data() + 25), c.blobFields);
    EXPECT_EQ(bytes[35], 10);  // "Time lines"
    EXPECT_EQ(bytes[111], 1);  // the flag as it stood when written
    EXPECT_EQ(LoadI32(bytes.data() + 116), 32000);
    // The definitions are stored byte for byte as TFieldDefinition structs, 768 bytes each,
    // starting at offset 127.
    EXPECT_EQ(std::memcmp(bytes.data() + 127, c.defs.data(), c.defs.size() * 768), 0);

    // Nothing changed: a further flush writes nothing.
    EXPECT_FALSE(file_->FlushBuffers());
    Reopen();
    EXPECT_EQ(file_->GetRecordSize(), c.recordSize);
    // Field lookup ignores case. The stream table has no such field and gets 0.
    EXPECT_EQ(file_->GetFieldNumber("employee id"), c.recordSize == 65 ? 2 : 0);
    EXPECT_FALSE(file_->HeaderChanged());
    // Closes and deletes this case's file so the next case creates it afresh.
    TearDown();
  }
}

TEST_F(DataFileTest, LastUpdatedIsStoredLessTheBias) {
  Create(TimeTrxFields());
  std::int32_t day = 0, ms = 0;
  CurrentClock(day, ms);
  // Turns the clock into a day count plus a fraction of a day, counted from kDayNumberOf18991230.
  // This is the form GetLastUpdated returns.
  const double now = day - kDayNumberOf18991230 + ms / 86400000.0;
  // Bytes 27 to 34 hold a double that is the same time less 693594. A tolerance of 1/1440 of a day
  // is one minute.
  const double stored = LoadDouble(FileBytes().data() + 27);
  EXPECT_NEAR(stored, now - 693594.0, 1.0 / 1440);
  EXPECT_NEAR(file_->GetLastUpdated(), now, 1.0 / 1440);
}

TEST_F(DataFileTest, DeletedSlotsAreReusedLastDeletedFirst) {
  Create(TimeTrxFields());
  // Slots and record IDs both start at 1 and run together while nothing is deleted.
  EXPECT_EQ(Append(), 1);
  EXPECT_EQ(Append(), 2);
  EXPECT_EQ(Append(), 3);
  EXPECT_EQ(file_->GetLastRecordID(), 3);
  EXPECT_EQ(file_->GetNextRecordNumber(), 4);
  // Deleting 2 and then 3 makes slot 3 the chain head, pointing on to slot 2.
  Delete(2);
  Delete(3);
  // Unary plus compares a copied value instead of binding a reference to the header member.
  EXPECT_EQ(+file_->GetHeader().NextFreeRecordNumber, 3);
  // The deleted head keeps the deleted status, and GetRecordNo on it gives 2, the next free slot
  // in the chain.
  TRecord* head = file_->GetRecord(3);
  EXPECT_EQ(GetRecordStatus(head->Data()), kRecordDeleted);
  EXPECT_EQ(GetRecordNo(head->Data()), 2);
  file_->PutRecord(head);

  file_->FlushBuffers();
  // The chain survives closing and reopening because it lives in the header and in the deleted
  // records.
  Reopen();
  // The flag is set again so that appends reuse deleted slots, as Create arranged.
  file_->SetHasPrimaryIndex(true);
  // Reuse follows the chain, last deleted first: slot 3, then slot 2, then a new slot 4 once the
  // chain is empty.
  EXPECT_EQ(Append(), 3);
  EXPECT_EQ(Append(), 2);
  EXPECT_EQ(Append(), 4);
  // Record IDs are not reused. The three appends got IDs 4, 5 and 6, so slot 2 now holds ID 5.
  EXPECT_EQ(file_->GetLastRecordID(), 6);
  TRecord* reused = file_->GetRecord(2);
  EXPECT_EQ(GetRecordID(reused->Data()), 5);
  EXPECT_EQ(GetRecordNo(reused->Data()), 2);
  file_->PutRecord(reused);
  file_->FlushBuffers();
  // Four slots of 65 bytes follow the header.
  EXPECT_EQ(file_->GetSize(), 3967 + 4 * 65);
}

TEST_F(DataFileTest, TablesWithoutPrimaryIndexAppendAtTheEnd) {
  // Without a primary index, the deleted slot 1 is not taken again and each append takes the next
  // new slot.
  Create(StreamTabFields(), false);
  Append("");
  Append("");
  Delete(1);
  EXPECT_EQ(Append(""), 3);
  EXPECT_EQ(file_->GetNextRecordNumber(), 4);
}

TEST_F(DataFileTest, CountersRestartAfterTheLargestInteger) {
  Create(TimeTrxFields());
  // IDs are issued by incrementing the stored value, and the value after the largest int32 is 1.
  file_->SetNextFreeRecordID(2147483647);
  EXPECT_EQ(file_->GetNextFreeRecordID(), 1);
  // The third argument sets the last issued ID, so the next two IDs are 2147483647 and then 1. The
  // fifth argument sets the user minor version, and the empty description replaces "Time lines".
  file_->UpdateHeader("", "", 2147483646, 2, 3);
  EXPECT_EQ(file_->GetNextFreeRecordID(), 2147483647);
  EXPECT_EQ(file_->GetNextFreeRecordID(), 1);
  EXPECT_EQ(file_->GetUserMinorVersion(), 3);
  EXPECT_EQ(file_->GetDescription(), "");

  // Blob signatures follow the same rule.
  file_->FlushBuffers();
  // Closed before patching because the writer needs the file.
  file_.reset();
  std::vector<std::uint8_t> signature(4);
  StoreI32(signature.data(), 2147483647);
  // Offset 112 holds the blob signature counter.
  PatchFile(112, signature);
  PatchFile(0, signature);  // the change stamp too
  Reopen();
  EXPECT_EQ(file_->GetNextFreeBlobSignature(), 1);
  EXPECT_EQ(file_->GetNextFreeBlobSignature(), 2);
  // Writing the header moves the change stamp, which must leave the largest value.
  file_->WriteHeader(true);
  EXPECT_NE(+file_->GetHeader().LastUpdateStamp, 2147483647);
}

TEST_F(DataFileTest, FirstOpenRefusesDamagedFiles) {
  struct Case {
    const char* what;
    std::int64_t offset;
    std::vector<std::uint8_t> bytes;
    int code;
  };
  // Four bytes of v as StoreI32 lays them out, the layout the header counters are read with.
  auto le32 = [](std::int32_t v) {
    std::vector<std::uint8_t> b(4);
    StoreI32(b.data(), v);
    return b;
  };
  // Two records make the file end at 3967 + 2 * 65 = 4097.
  const std::int64_t end = 3967 + 2 * 65;
  // With two records, the header must say next record 3 and keep the free chain within slots 1 and
  // 2. Each case breaks one such rule. A definition starts at 127 + 768 * index, with its number
  // at 0, its name at 3 and its field offset at 90. One byte written at the end leaves a size that
  // is not a whole number of records.
  const Case cases[] = {
      {"intact", 0, {}, 0},
      {"version 4", 8, {4}, kWrongVersion},
      {"language 1", 103, {1, 0}, kLanguageDriverMissing},
      {"size not whole records", end, {0}, kHeaderCorrupt},
      {"next record number too high", 13, le32(4), kHeaderCorrupt},
      {"next record number too low", 13, le32(2), kHeaderCorrupt},
      {"free chain beyond the slots", 9, le32(3), kHeaderCorrupt},
      {"record size", 21, {66, 0}, kHeaderCorrupt},
      {"field offset", 127 + 768 * 2 + 90, {10, 0}, kHeaderCorrupt},
      {"field number", 127 + 768 + 0, {9, 0}, kHeaderCorrupt},
      {"field name", 127 + 3, {'9'}, kHeaderCorrupt},
  };
  for (const auto& c : cases) {
    Create(TimeTrxFields());
    Append();
    Append();
    file_->FlushBuffers();
    file_.reset();
    // The intact case patches nothing and must open with code 0.
    if (!c.bytes.empty()) PatchFile(c.offset, c.bytes);
    // Reopen runs both OpenFile and CheckHeader, so a refusal from either one counts.
    EXPECT_EQ(CodeOf([&] { Reopen(); }), c.code) << c.what;
    TearDown();
  }
}

TEST_F(DataFileTest, OpenRefusesLayoutsThatWouldLeaveTheRecord) {
  struct Case {
    const char* what;
    std::int64_t offset;
    std::vector<std::uint8_t> bytes;
    int code;
  };
  // {0x01, 0x04} reads as 1025 fields. Nine definitions need 127 + 9 * 768 = 7039 bytes, more than
  // the 3967 on the file, so that case fails on reading. Byte 86 marks the file as enciphered.
  const Case cases[] = {
      {"more than 1024 fields", 23, {0x01, 0x04}, kHeaderCorrupt},
      {"record size below the header", 21, {0, 0}, kHeaderCorrupt},
      {"slot past the record", 127 + 768 * 4 + 90, {200, 0}, kHeaderCorrupt},
      {"enciphered", 86, {1}, kInvalidPassword},
      {"more definitions than the file holds", 23, {9, 0}, kReadError},
  };
  for (const auto& c : cases) {
    Create(TimeTrxFields());
    file_.reset();
    PatchFile(c.offset, c.bytes);
    auto file = std::make_unique<TDataFile>(name_, true);
    // Only OpenFile runs here, and a refused open must leave the file closed.
    EXPECT_EQ(CodeOf([&] { file->OpenFile(); }), c.code) << c.what;
    EXPECT_FALSE(file->IsOpen()) << c.what;
    TearDown();
  }
}

TEST_F(DataFileTest, RecordNumbersOutsideTheFileAreRefused) {
  Create(TimeTrxFields());
  Append();
  // With one record, slot 0, negative slots and slot 3 are all refused. Slot 3 lies beyond both
  // the record and the next new slot, 2.
  EXPECT_EQ(CodeOf([&] { file_->GetRecord(0); }), kRecordBuffersCorrupt);
  EXPECT_EQ(CodeOf([&] { file_->GetRecord(-4); }), kRecordBuffersCorrupt);
  EXPECT_EQ(CodeOf([&] { file_->GetRecord(3); }), kRecordBuffersCorrupt);
  file_->FlushBuffers();
  file_.reset();
  std::vector<std::uint8_t> next(4);
  StoreI32(next.data(), 200000001);
  // Without CheckHeader the patched next record number still opens, so GetRecord itself must
  // refuse the slot with kTableFull.
  PatchFile(13, next);
  file_ = std::make_unique<TDataFile>(name_, true);
  file_->OpenFile();
  EXPECT_EQ(CodeOf([&] { file_->GetRecord(200000001); }), kTableFull);
}

// A whole-table scan reads slots in runs past the cache; it must show what
// the cache shows, records still due on the file and buffers held dirty by
// a user included.
TEST_F(DataFileTest, ReadRecordsShowsWhatTheCacheShows) {
  Create(TimeTrxFields());
  // Twelve records are appended. Deleting 4 and then 9 makes the chain 9 then 4.
  for (int i = 0; i < 12; ++i) Append(i % 2 ? "ODD" : "EVEN");
  Delete(4);
  Delete(9);
  file_->FlushBuffers();
  // Slot 6 is held and changed without being released.
  TRecord* held = file_->GetRecord(6);
  held->Data()[10] = 'H';
  held->MarkDirty();
  file_->FlushRecordBuffers();  // slot 6 is in use: it stays dirty
  Append("REUSED");             // takes slot 9 again, not yet on the file

  const std::int32_t used = file_->GetPhysicalRecordsUsed();
  const auto size = static_cast<std::size_t>(file_->GetRecordSize());
  struct TRange {
    std::int32_t first, count;
  };
  // Three ranges are scanned: the whole table, a middle run from 5 to 7 that covers the held slot
  // 6, and the last slot alone.
  for (const TRange range : {TRange{1, used}, TRange{5, 3}, TRange{used, 1}}) {
    std::vector<std::uint8_t> scanned(static_cast<std::size_t>(range.count) * size);
    file_->ReadRecords(range.first, range.count, scanned.data());
    for (std::int32_t i = 0; i < range.count; ++i) {
      // Each slot is fetched through the cache and released at once. The held slot 6 is released
      // only after the loop.
      TRecord* record = file_->GetRecord(range.first + i);
      const std::vector<std::uint8_t> cached(record->Data(), record->Data() + size);
      file_->PutRecord(record);
      EXPECT_EQ(
          std::vector<std::uint8_t>(scanned.begin() + static_cast<std::ptrdiff_t>(i * size),
                                    scanned.begin() + static_cast<std::ptrdiff_t>((i + 1) * size)),
          cached)
          << "slot " << range.first + i;
    }
  }
  file_->PutRecord(held);

  std::vector<std::uint8_t> out(static_cast<std::size_t>(used + 1) * size);
  // Slot 0, a run that goes past the end, and a count one larger than the table are all refused.
  EXPECT_EQ(CodeOf([&] { file_->ReadRecords(0, 1, out.data()); }), kRecordBuffersCorrupt);
  EXPECT_EQ(CodeOf([&] { file_->ReadRecords(used, 2, out.data()); }), kRecordBuffersCorrupt);
  EXPECT_EQ(CodeOf([&] { file_->ReadRecords(1, used + 1, out.data()); }), kRecordBuffersCorrupt);
}

TEST_F(DataFileTest, ChainLeadingToALiveRecordIsNotFollowed) {
  Create(TimeTrxFields());
  Append("KEEP");
  Append("ALSO");
  // Slot 1 is live, so the free chain now points at a record in use.
  file_->SetNextFreeRecordNumber(1);  // as a damaged header would say
  // The append must throw rather than hand out the live slot, and that record keeps its contents.
  EXPECT_EQ(CodeOf([&] { file_->GetNextFreeRecord(); }), kRecordBuffersCorrupt);
  TRecord* kept = file_->GetRecord(1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept->Data() + 10)), "KEEP");
  file_->PutRecord(kept);
}

TEST_F(DataFileTest, CacheRecyclesAndFlushesWithoutLosingRecords) {
  Create(TimeTrxFields());
  // The cache starts with 16384 bytes' worth of records: 16384 / 65 = 252.
  EXPECT_EQ(file_->CacheCapacity(), 16384 / 65);
  for (int i = 1; i <= 1000; ++i) Append(("E" + std::to_string(i)).c_str());
  EXPECT_LE(file_->CachedRecordCount(), file_->CacheCapacity());
  file_->FlushBuffers();
  // 1000 slots of 65 bytes follow the header: 68967 bytes in all.
  EXPECT_EQ(file_->GetSize(), 3967 + 1000 * 65);
  // Drops the cache so the reads below come from the file. Slot 999 is read backward.
  file_->FreeRecordBuffers();
  for (std::int32_t slot : {1, 500, 1000, 999, 2}) {
    TRecord* record =
        file_->GetRecord(slot, slot == 999 ? TReadDirection::Backward : TReadDirection::Forward);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->Data() + 10)),
              "E" + std::to_string(slot));
    // With no deletes, each record's ID equals its slot.
    EXPECT_EQ(GetRecordID(record->Data()), slot);
    file_->PutRecord(record);
  }

  // Buffers held by cursors are never recycled: the cache grows instead.
  std::vector<TRecord*> held;
  for (std::int32_t slot = 1; slot <= 300; ++slot) held.push_back(file_->GetRecord(slot));
  // Holding 300 buffers forces the cache past 252. The remainder check shows it grows in steps of
  // 64, and 252 + 64 = 316 is the first size that holds 300.
  EXPECT_GE(file_->CacheCapacity(), 300);
  EXPECT_EQ(file_->CacheCapacity() % 64, (16384 / 65) % 64);
  for (std::int32_t slot = 1; slot <= 300; ++slot) {
    EXPECT_EQ(held[slot - 1]->RecordNumber(), slot);
    file_->PutRecord(held[slot - 1]);
  }
  // Once all buffers are released, adjusting shrinks the cache back to the starting 252.
  file_->AdjustRecordBuffers();
  EXPECT_EQ(file_->CacheCapacity(), 16384 / 65);
  EXPECT_LE(file_->CachedRecordCount(), file_->CacheCapacity());
}

// The cache against a plain copy of every slot: whatever mix of appends,
// changes, reads in either direction, buffers held past the capacity,
// recycling, flushes and dropping the cache, every slot must come back as
// last written, under its own number, and the file must end up the same.
TEST_F(DataFileTest, CacheAnswersEverySlotAsLastWritten) {
  Create(TimeTrxFields());
  const auto recordSize = static_cast<std::size_t>(file_->GetRecordSize());
  std::vector<std::vector<std::uint8_t>> model;
  std::vector<TRecord*> held;
  std::uint32_t seed = 7;
  // A fixed-seed linear congruential generator, so every run repeats the same steps. The shift
  // drops the low 8 bits.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  // way: 1 forward, -1 backward, 0 either.
  auto fetch = [&](std::int32_t slot, int way = 0) {
    // With way 0, each fetch picks a random direction.
    if (way == 0) way = next() % 2 == 0 ? 1 : -1;
    const auto direction = way > 0 ? TReadDirection::Forward : TReadDirection::Backward;
    TRecord* record = file_->GetRecord(slot, direction);
    EXPECT_EQ(record->RecordNumber(), slot);
    // Each fetch checks both the record number and the bytes against the model.
    EXPECT_TRUE(std::equal(record->Data(), record->Data() + recordSize,
                           model[static_cast<std::size_t>(slot - 1)].begin()))
        << "slot " << slot;
    return record;
  };
  for (int step = 0; step < 6000; ++step) {
    // Out of every hundred steps, kind gives 30 appends, 25 changes, 17 single reads, 8 walks, 10
    // holds, 5 half releases, 2 flushes, 1 adjust and 2 cache drops.
    const std::uint32_t kind = next() % 100;
    const auto used = static_cast<std::int32_t>(model.size());
    // slot is 0 only when the table is empty, and then the step always appends.
    const std::int32_t slot = used == 0 ? 0 : 1 + static_cast<std::int32_t>(next() % used);
    if (kind < 30 || used == 0) {
      TRecord* record = file_->GetNextFreeRecord();
      record->Initialize(true);
      record->Data()[10] = static_cast<std::uint8_t>(step);
      record->MarkDirty();
      model.emplace_back(record->Data(), record->Data() + recordSize);
      // With no deletes, each new slot follows the last one in the model.
      ASSERT_EQ(record->RecordNumber(), static_cast<std::int32_t>(model.size()));
      file_->PutRecord(record);
    } else if (kind < 55) {
      TRecord* record = fetch(slot);
      // Changes one of bytes 11 to 50, past byte 10, which the append set.
      record->Data()[11 + step % 40] = static_cast<std::uint8_t>(next());
      record->MarkDirty();
      model[static_cast<std::size_t>(slot - 1)].assign(record->Data(), record->Data() + recordSize);
      file_->PutRecord(record);
    } else if (kind < 72) {
      file_->PutRecord(fetch(slot));
    } else if (kind < 80) {
      // A walk in order, either way, so that misses read runs ahead.
      const int way = kind % 2 == 0 ? 1 : -1;
      // A walk stops after 300 records or at either end of the table.
      for (std::int32_t n = slot, i = 0; i < 300 && n >= 1 && n <= used; n += way, ++i) {
        file_->PutRecord(fetch(n, way));
      }
    } else if (kind < 90) {
      // Held buffers are never recycled; holding many makes the cache grow.
      if (held.size() < 600) held.push_back(fetch(slot));
    } else if (kind < 95) {
      // Releases the held buffers at even positions. The counter in erase_if then drops the same
      // positions from the list.
      for (std::size_t i = 0; i < held.size(); i += 2) file_->PutRecord(held[i]);
      std::erase_if(held, [&, i = 0](TRecord*) mutable { return i++ % 2 == 0; });
    } else if (kind < 97) {
      file_->FlushRecordBuffers();
    } else if (kind < 98) {
      file_->AdjustRecordBuffers();
    } else if (held.empty()) {
      // Dropping the cache loses what was not written: write it first.
      file_->FlushRecordBuffers();
      file_->FreeRecordBuffers();
    }
    // Expectations inside fetch do not stop the test, so the first failing step ends it here.
    ASSERT_FALSE(::testing::Test::HasFailure()) << "step " << step;
  }
  for (TRecord* record : held) file_->PutRecord(record);
  for (std::int32_t slot = 1; slot <= static_cast<std::int32_t>(model.size()); ++slot) {
    // Every slot is read once more, so the final state is also checked through the cache.
    file_->PutRecord(fetch(slot));
  }
  file_->FlushBuffers();
  const std::vector<std::uint8_t> bytes = FileBytes();
  // The file must hold exactly the header plus one slot per model entry, and each slot must match
  // its model bytes.
  ASSERT_EQ(bytes.size(), 3967 + model.size() * recordSize);
  for (std::size_t i = 0; i < model.size(); ++i) {
    ASSERT_TRUE(std::equal(model[i].begin(), model[i].end(), bytes.begin() + 3967 + i * recordSize))
        << "slot " << i + 1;
  }
}

TEST_F(DataFileTest, FlushWritesOnlyDirtyRecordsNotInUse) {
  Create(TimeTrxFields());
  for (int i = 0; i < 6; ++i) Append("OLD");
  file_->FlushBuffers();
  auto change = [&](std::int32_t slot, bool release) {
    TRecord* record = file_->GetRecord(slot);
    record->Data()[10] = 'N';
    record->MarkDirty();
    if (release) file_->PutRecord(record);
    return record;
  };
  change(1, true);
  change(2, true);
  change(5, true);
  TRecord* busy = change(6, false);
  // Returns true because something was written.
  EXPECT_TRUE(file_->FlushRecordBuffers());
  auto bytes = FileBytes();
  // Byte 10 of a slot on the file: the 3967-byte header, then 65 bytes per slot.
  auto letter = [&](int slot) { return bytes[3967 + (slot - 1) * 65 + 10]; };
  EXPECT_EQ(letter(1), 'N');
  EXPECT_EQ(letter(2), 'N');
  EXPECT_EQ(letter(3), 'O');
  EXPECT_EQ(letter(5), 'N');
  EXPECT_EQ(letter(6), 'O');  // in use: left for later
  // Only the held slot 6 is still dirty and it is skipped, so nothing is written.
  EXPECT_FALSE(file_->FlushRecordBuffers());
  file_->PutRecord(busy);
  // Now released, slot 6 is written on the next flush.
  EXPECT_TRUE(file_->FlushRecordBuffers());
  bytes = FileBytes();
  EXPECT_EQ(letter(6), 'N');
}

TEST_F(DataFileTest, ClearHeaderEmptiesTheTable) {
  Create(TimeTrxFields());
  for (int i = 0; i < 100; ++i) Append();
  file_->FlushBuffers();
  // Clearing resets the header counters and cuts the file back to the header and definitions.
  file_->ClearHeader();
  file_->FlushBuffers();
  EXPECT_EQ(file_->GetSize(), 3967);
  EXPECT_EQ(file_->GetNextRecordNumber(), 1);
  EXPECT_EQ(file_->GetLastRecordID(), 0);
  // The change stamp restarts at 1, as on a new file.
  EXPECT_EQ(+file_->GetHeader().LastUpdateStamp, 1);
  EXPECT_EQ(Append(), 1);
  EXPECT_EQ(file_->GetLastRecordID(), 1);
  file_->FlushBuffers();
  // The cleared and refilled file must pass the header checks on open.
  Reopen();
}

// A memory data file that writes behind (SettleBuffers after each change)
// against one that flushes every change (FlushBuffers): whatever reaches
// them through the handler, and whenever, must read the same bytes, stamps
// included. Only the header's date-time may differ, being read from the
// clock; it must be the one the header was last stamped with.
TEST(DataFileWriteBehindTest, ReadsAsAFileFlushedAfterEveryChange) {
  struct TSide {
    std::string name;
    std::unique_ptr<TDataFile> file;
    // With create set, builds the time table and flushes; otherwise it opens the existing file.
    void Open(bool create) {
      file = std::make_unique<TDataFile>(name, true);
      file->SetTableName("timetrx");
      if (create) {
        file->CreateDataFile(0, 0, 1, 0, false, "", "Time lines", 0, TimeTrxFields());
        file->FlushBuffers();
      } else {
        file->OpenFile();
      }
    }
    std::vector<std::uint8_t> Bytes() {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->GetSize()));
      file->ReadAt(0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
      return bytes;
    }
  };
  TSide eager{"core_EagerSide.DAT", nullptr};
  TSide behind{"core_BehindSide.DAT", nullptr};
  eager.Open(true);
  behind.Open(true);
  // The eager side flushes after each change, while the behind side only settles and leaves writes
  // for later.
  auto bothDo = [&](const std::function<void(TDataFile&)>& change) {
    change(*eager.file);
    eager.file->FlushBuffers();
    change(*behind.file);
    behind.file->SettleBuffers();
  };
  auto same = [&](const std::string& when) {
    SCOPED_TRACE(when);
    std::vector<std::uint8_t> a = eager.Bytes();
    std::vector<std::uint8_t> b = behind.Bytes();
    ASSERT_EQ(a.size(), b.size());
    // The behind side's bytes 27 to 34 must be the raw LastUpdated from its in-memory header.
    // Those 8 bytes are then zeroed on both sides before the whole files are compared.
    const double stamped = behind.file->GetHeader().LastUpdated;
    ASSERT_EQ(std::memcmp(b.data() + 27, &stamped, sizeof stamped), 0);
    std::fill(a.begin() + 27, a.begin() + 35, std::uint8_t{0});
    std::fill(b.begin() + 27, b.begin() + 35, std::uint8_t{0});
    ASSERT_TRUE(a == b);
  };

  std::uint32_t seed = 99;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int step = 1; step <= 1500; ++step) {
    const std::uint32_t pick = next();
    // Both files get the same changes, so the eager side stands in for both when a slot is chosen.
    const std::int32_t used = eager.file->GetPhysicalRecordsUsed();
    const std::int32_t slot = used == 0 ? 0 : 1 + static_cast<std::int32_t>(pick % used);
    // Only a live record is changed or deleted. Its buffer is released straight away.
    const bool active = slot != 0 && [&] {
      TRecord* record = eager.file->GetRecord(slot);
      const bool live = record->Data()[0] == kRecordActive;
      eager.file->PutRecord(record);
      return live;
    }();
    // The low bits of pick chose the slot and the bits from 12 up choose the kind: 60 percent
    // appends, 20 changes and 20 deletes.
    const std::uint32_t kind = (pick >> 12) % 10;
    if (kind < 6 || !active) {
      // Appends, into a deleted slot when there is one; more records than
      // the cache holds, so that buffers are recycled and runs written.
      bothDo([&](TDataFile& file) {
        TRecord* record = file.GetNextFreeRecord();
        record->Initialize(true);
        record->Data()[12] = static_cast<std::uint8_t>('A' + step % 26);
        record->MarkDirty();
        file.PutRecord(record);
      });
    } else if (kind < 8) {
      bothDo([&](TDataFile& file) {
        TRecord* record = file.GetRecord(slot);
        record->Data()[13] = static_cast<std::uint8_t>(step);
        record->MarkDirty();
        file.PutRecord(record);
      });
    } else {
      bothDo([&](TDataFile& file) {
        TRecord* record = file.GetRecord(slot);
        file.SetNextFreeRecord(record);
        file.PutRecord(record);
      });
    }
    // The ways in: bytes, the size, the header alone, dropping the cache,
    // a header stamp from outside, closing, cutting the file.
    const std::string when = "step " + std::to_string(step);
    // Each residue modulo 97 tries one way of reading the files, so each case runs 15 or 16 times
    // over 1500 steps.
    switch (step % 97) {
      case 0:
        same(when);
        break;
      case 11:
        ASSERT_EQ(eager.file->GetSize(), behind.file->GetSize()) << when;
        break;
      case 23: {
        std::uint8_t a[4];
        std::uint8_t b[4];
        // Bytes 0 to 3 hold the change stamp, which the write-behind side must have kept equal.
        eager.file->ReadAt(0, a, 4);
        behind.file->ReadAt(0, b, 4);
        ASSERT_EQ(std::memcmp(a, b, 4), 0) << when;
        break;
      }
      case 37:
        eager.file->FreeRecordBuffers();
        behind.file->FreeRecordBuffers();
        same(when);
        break;
      case 51:
        // No other writer touches these files, so neither side sees a change.
        ASSERT_FALSE(eager.file->CheckForChanges()) << when;
        ASSERT_FALSE(behind.file->CheckForChanges()) << when;
        break;
      case 64:
        // Open replaces each object, which closes the old one, and the reopened files must read
        // the same.
        eager.Open(false);
        behind.Open(false);
        same(when);
        break;
      case 80:
        // Clearing only after step 1000 lets the earlier steps build the tables up first.
        if (step > 1000) {
          eager.file->ClearHeader();
          behind.file->ClearHeader();
          same(when);
        }
        break;
      default:
        break;
    }
  }
  same("at the end");
  eager.file.reset();
  behind.file.reset();
  // These files are not the fixture's, so they are deleted by hand.
  TFileList::Instance().DeleteFile(eager.name, true);
  TFileList::Instance().DeleteFile(behind.name, true);
}

TEST_F(DataFileTest, CheckForChangesSeesAnotherWriter) {
  Create(TimeTrxFields());
  file_.reset();
  TDataFile writer(name_, true, false);
  TDataFile reader(name_, true, false);
  writer.OpenFile();
  reader.OpenFile();
  EXPECT_FALSE(reader.CheckForChanges());
  // Issuing an ID changes the header, and the flush writes it for the reader to find.
  writer.GetNextFreeRecordID();
  writer.FlushBuffers();
  EXPECT_TRUE(reader.CheckForChanges());
  // The check reloads the header, so the reader now sees ID 1, and a second check finds nothing
  // new.
  EXPECT_EQ(reader.GetLastRecordID(), 1);
  EXPECT_FALSE(reader.CheckForChanges());
}

TEST_F(DataFileTest, CreationLimits) {
  TDataFile file(name_, true);
  std::vector<TFieldDefinition> blobs;
  // 129 blob fields are refused with kTooManyBlobFields.
  for (int i = 1; i <= 129; ++i) blobs.push_back(MakeField(i, "B" + std::to_string(i), ftBlob));
  AssignFieldOffsets(blobs, "t");
  EXPECT_EQ(CodeOf([&] { file.CreateDataFile(0, 0, 0, 0, false, "", "", 0, blobs); }),
            kTooManyBlobFields);
  // Asking to encipher with a password is refused with kInvalidPassword.
  EXPECT_EQ(CodeOf([&] { file.CreateDataFile(0, 0, 0, 0, true, "pw", "", 0, TimeTrxFields()); }),
            kInvalidPassword);
  auto unassigned = TimeTrxFields();
  // An offset of 0 on the third field marks it as unassigned.
  unassigned[2].Offset = 0;
  EXPECT_EQ(CodeOf([&] { file.CreateDataFile(0, 0, 0, 0, false, "", "", 0, unassigned); }),
            kInvalidFieldDefinition);
  // None of the refused creates leaves the file open.
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
}  // namespace horvane::engine
