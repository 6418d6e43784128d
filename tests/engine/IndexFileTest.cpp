// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/IndexFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"
#include "engine/storage/IndexIntegrity.h"
#include "tests/engine/IndexTestUtil.h"

namespace horvane::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using index_test::IndexFileFixture;
using index_test::MakeDefinition;
using index_test::PrimaryKey;

// Header slot descriptors start at byte 14 and are 120 bytes apart. So slot 31 starts at 3734 and
// slot 32 at 3854, and slot 32 ends at 3974, where the header fields checked at 3974 to 3979
// begin.
constexpr int SlotOffset(int slot) {
  return 14 + 120 * slot;
}

// Returns the code of an EEngineError thrown by `action`, or 0 when it returns normally. Any other
// exception passes through to the test.
int ErrorCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const EEngineError& error) {
    return error.Code();
  }
  return 0;
}

class IndexFileTest : public IndexFileFixture {
 protected:
  // The indexes of the program's time table: record number (primary) and
  // "Employee" (case-insensitive, not unique), plus "Sys Text".
  void DefineTimeTable() {
    // A 5-byte unique key. The first test checks that it lands in slot 0 with no name and field 1.
    file_->AddPrimaryIndex(MakeDefinition("", 5, true));
    TIndexDefinition employee = MakeDefinition("Employee", 31, false);
    // Only "Employee" is counted by GetIndexCount: after this method the count is 1, and header
    // byte 13 holds 1.
    employee.KeyCaseInsensitive = 1;
    employee.KeyFields[0] = 2;
    file_->AddSecondaryIndex(employee);
    // The text index is written straight into its system slot rather than added, so the secondary
    // index count does not change.
    TIndexDefinition text = EmptyIndexDefinition();
    SetIndexName(text, "Sys Text");
    text.KeySize = 68;
    text.KeyCompression = icFull;
    file_->SetIndexDefinition(kSysTextSlot, text);
  }

  // Reads as many bytes as GetSize reports. Tests flush first when they need the cached pages to
  // be in the image.
  Bytes FileBytes() {
    Bytes bytes(static_cast<std::size_t>(file_->GetSize()));
    file_->ReadAt(0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
  }

  // Reopens the file through a second index file object after closing the
  // first, as a table does when it is opened again.
  void Reopen() {
    // The name is taken before CloseFile because the old object is replaced right after. Reopen
    // reads the header but does not call CheckHeader, which tests run on their own.
    const std::string name = file_->FileName();
    file_->CloseFile();
    file_ = std::make_unique<TIndexFile>(name, true);
    file_->OpenFile();
    file_->ReadHeader();
  }
};

TEST_F(IndexFileTest, NewTableImageHoldsHeaderAndTextParameterPage) {
  DefineTimeTable();
  file_->WriteTextIndexParams(GetDefaultTextIndexParams());
  file_->FlushPageBuffers();

  const Bytes image = FileBytes();
  // Exactly two 4096-byte pages: the header page and the page holding the text parameters.
  ASSERT_EQ(image.size(), 8192u);
  EXPECT_EQ(LoadI32(&image[0]), 1) << "stamp after the first header write";
  // Byte 8 is the version that CheckHeaderVersion refuses when damaged. Bytes 9 to 12 count pages,
  // and zeros there are refused in the damage test. Byte 13 counts secondary indexes.
  EXPECT_EQ(image[8], 5);
  EXPECT_EQ(LoadI32(&image[9]), 2);
  EXPECT_EQ(image[13], 1);
  // Slot 0: no name, key size 5, unique, field 1.
  EXPECT_EQ(image[SlotOffset(0)], 0);
  EXPECT_EQ(LoadU16(&image[SlotOffset(0) + 31]), 5);
  EXPECT_EQ(image[SlotOffset(0) + 35], 1);
  EXPECT_EQ(image[SlotOffset(0) + 37], 1);
  EXPECT_EQ(LoadU16(&image[SlotOffset(0) + 54]), 1);
  // Slot 1: "Employee".
  EXPECT_EQ(
      std::string(&image[SlotOffset(1) + 1], &image[SlotOffset(1) + 1] + image[SlotOffset(1)]),
      "Employee");
  EXPECT_EQ(LoadU16(&image[SlotOffset(1) + 31]), 31);
  EXPECT_EQ(image[SlotOffset(1) + 34], 1);
  EXPECT_EQ(image[SlotOffset(1) + 35], 0);
  EXPECT_EQ(LoadU16(&image[SlotOffset(1) + 54]), 2);
  // The system slots.
  EXPECT_EQ(std::string(&image[SlotOffset(31) + 1], &image[SlotOffset(31) + 12]), "Sys Deleted");
  EXPECT_EQ(LoadU16(&image[SlotOffset(31) + 31]), 5);
  EXPECT_EQ(std::string(&image[SlotOffset(32) + 1], &image[SlotOffset(32) + 9]), "Sys Text");
  EXPECT_EQ(LoadU16(&image[SlotOffset(32) + 31]), 68);
  EXPECT_EQ(image[SlotOffset(32) + 36], 3);
  EXPECT_EQ(LoadI32(&image[SlotOffset(32) + 96]), 1);
  EXPECT_EQ(LoadI32(&image[3974]), 0);
  EXPECT_EQ(image[3978], 0);
  // Byte 3979 is 1 after a header write that carried a change and 0 after a forced write of an
  // unchanged header, as the stamp test shows.
  EXPECT_EQ(image[3979], 1);

  // Page 1: a data page holding the 226-byte parameter stream.
  Bytes stream;
  // The expected stream is built independently: a stop word count, then each word preceded by its
  // length, then two character sets each preceded by 32. That comes to 4 + 22*4 + 62 bytes of
  // words + 2*(4+32) = 226.
  const auto putInt = [&](std::int32_t value) {
    std::uint8_t raw[4];
    StoreI32(raw, value);
    stream.insert(stream.end(), raw, raw + 4);
  };
  const char* const words[] = {"A",   "AN",   "AND",  "BE",    "FOR",  "HOW", "IN",   "IS",
                               "IT",  "OF",   "ON",   "OR",    "THAT", "THE", "THIS", "TO",
                               "WAS", "WHAT", "WHEN", "WHICH", "WHY",  "WILL"};
  putInt(22);
  for (const char* word : words) {
    putInt(static_cast<std::int32_t>(std::strlen(word)));
    stream.insert(stream.end(), word, word + std::strlen(word));
  }
  // Each set is 256 bits, with character c at byte c/8 and bit c%8. For example, c = 42 sets bit 2
  // of byte 5, and a pair covers its first through its last value inclusive.
  const auto putSet = [&](std::initializer_list<std::pair<int, int>> ranges) {
    Bytes set(32, 0);
    for (const auto& [first, last] : ranges) {
      for (int c = first; c <= last; ++c) set[c / 8] |= static_cast<std::uint8_t>(1 << (c % 8));
    }
    putInt(32);
    stream.insert(stream.end(), set.begin(), set.end());
  };
  putSet({{1, 32}, {42, 47}, {58, 62}, {92, 92}, {96, 96}});
  putSet({{48, 57}, {65, 90}, {95, 95}, {97, 122}, {128, 254}});
  ASSERT_EQ(stream.size(), 226u);

  // Page 1 starts at 4096. Its byte 0 is the page type, bytes 7 to 10 hold the next page of the
  // chain (0 here, since one page suffices), and the data starts at byte 13.
  Bytes page(image.begin() + 4096, image.end());
  EXPECT_EQ(page[0], ptData);
  EXPECT_EQ(LoadU16(&page[1]), 0);
  EXPECT_EQ(LoadI32(&page[7]), 0);
  EXPECT_EQ(Bytes(page.begin() + 13, page.begin() + 13 + 226), stream);
  // The rest of the page after the stream must be zero.
  EXPECT_TRUE(
      std::all_of(page.begin() + 13 + 226, page.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(file_->ReadTextIndexParams(), GetDefaultTextIndexParams());

  // The first record appends the roots of the primary index, "Employee"
  // and "Sys Deleted", in that order.
  Bytes employeeKey(31, 0);
  // Each index gets its root page only when it receives its first key, so the roots follow pages 0
  // and 1 in the order of these calls.
  file_->AddIndexKey(0, PrimaryKey(1).data(), 1);
  file_->AddIndexKey(1, employeeKey.data(), 1);
  file_->AddIndexKey(kSysDeletedSlot, PrimaryKey(1).data(), 1);
  EXPECT_EQ(file_->GetRootPageNumber(0), 2);
  EXPECT_EQ(file_->GetRootPageNumber(1), 3);
  EXPECT_EQ(file_->GetRootPageNumber(kSysDeletedSlot), 4);
}

TEST_F(IndexFileTest, TableWithoutKeyFieldsHasNoPrimaryIndex) {
  // A definition with no key fields adds no primary index. Slot 0 stays all zero, the file stays
  // one page long and byte 13 stays 0.
  file_->AddPrimaryIndex(EmptyIndexDefinition());
  file_->FlushPageBuffers();
  const Bytes image = FileBytes();
  ASSERT_EQ(image.size(), 4096u);
  EXPECT_EQ(image[3978], 1);
  EXPECT_EQ(image[13], 0);
  EXPECT_TRUE(std::all_of(image.begin() + SlotOffset(0), image.begin() + SlotOffset(1),
                          [](std::uint8_t b) { return b == 0; }));
  // FindIndexSlot answers -1 for a name no slot holds.
  EXPECT_EQ(file_->FindIndexSlot(""), -1);
}

TEST_F(IndexFileTest, IndexDefinitionsAreChecked) {
  DefineTimeTable();
  // DefineTimeTable leaves one secondary index, and this loop adds Index2 to Index30. That fills
  // all 30 secondary slots, so one more add fails with kIndexLimits.
  for (int i = 2; i <= 30; ++i) {
    if (file_->GetIndexCount() < 30) {
      file_->AddSecondaryIndex(MakeDefinition("Index" + std::to_string(i), 5, true));
    }
  }
  TIndexDefinition tooManyFields = MakeDefinition("Wide", 5, true);
  tooManyFields.KeyFieldCount = 17;

  struct TCase {
    const char* name;
    std::function<void(TIndexFile&)> action;
    int code;
  };
  // Each case starts from the same full file; a failed add changes nothing that the next case
  // would see.
  const TCase cases[] = {
      {"second primary index",
       [](TIndexFile& f) { f.AddPrimaryIndex(MakeDefinition("", 5, true)); }, kPrimaryIndexExists},
      {"31st secondary index",
       [](TIndexFile& f) { f.AddSecondaryIndex(MakeDefinition("X", 5, true)); }, kIndexLimits},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorCode([&] { c.action(*file_); }), c.code);
  }

  // With room for more indexes, the name and field checks.
  TearDown();
  // TearDown and SetUp give a fresh empty file, so the name and field checks below are not hidden
  // by the slot limit.
  SetUp();
  DefineTimeTable();
  const TCase named[] = {
      {"more than 16 key fields", [&](TIndexFile& f) { f.AddSecondaryIndex(tooManyFields); },
       kIndexLimits},
      {"empty name", [](TIndexFile& f) { f.AddSecondaryIndex(MakeDefinition("  ", 5, true)); },
       kMissingIndexName},
      {"name starting with a digit",
       [](TIndexFile& f) { f.AddSecondaryIndex(MakeDefinition("1st", 5, true)); },
       kInvalidIndexName},
      {"name already used",
       [](TIndexFile& f) { f.AddSecondaryIndex(MakeDefinition(" employee ", 5, true)); },
       kDuplicateIndexName},
  };
  for (const TCase& c : named) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorCode([&] { c.action(*file_); }), c.code);
    // Every refused add leaves only the "Employee" index in place.
    EXPECT_EQ(file_->GetIndexCount(), 1) << "nothing added";
  }
  // A leading underscore is accepted, and the new index takes the next free slot, 2.
  EXPECT_EQ(file_->AddSecondaryIndex(MakeDefinition("_under", 5, true)), 2);
  EXPECT_EQ(file_->FindIndexSlot("EMPLOYEE"), 1);
}

TEST_F(IndexFileTest, DamagedHeaderIsRefusedOnOpening) {
  DefineTimeTable();
  file_->AddIndexKey(0, PrimaryKey(1).data(), 1);
  file_->FlushPageBuffers();
  const Bytes good = FileBytes();

  struct TCase {
    const char* name;
    int offset;
    Bytes bytes;
    int code;
  };
  // Page 3 lies past the end of this file, which has only a header page and the primary root. It
  // serves as both a bad root and a bad free chain head.
  Bytes rootTooFar(4);
  StoreI32(rootTooFar.data(), 3);
  // Each case patches one spot of the good image: slot+86 is a root page, slot+90 a free chain
  // head, and slot+31 a key size.
  const TCase cases[] = {
      {"version 4", 8, {4}, kWrongVersion},
      {"IndexCount 33", 13, {33}, kHeaderCorrupt},
      {"IndexCount 31", 13, {31}, kHeaderCorrupt},
      {"root page beyond the file", SlotOffset(0) + 86, rootTooFar, kHeaderCorrupt},
      {"free chain beyond the file", SlotOffset(1) + 90, rootTooFar, kHeaderCorrupt},
      {"secondary name starting with a blank only", SlotOffset(1), {1, ' '}, kHeaderCorrupt},
      {"gap in the key fields", SlotOffset(1) + 37, {2}, kHeaderCorrupt},
      {"primary index with a name", SlotOffset(0), {1, 'P'}, kHeaderCorrupt},
      {"Sys Deleted with another key size", SlotOffset(31) + 31, {200, 1}, kHeaderCorrupt},
      {"no pages at all", 9, {0, 0, 0, 0}, kHeaderCorrupt},
  };
  // Opens the image through a fresh file object, as a table does.
  const auto openCode = [&](const Bytes& image) {
    // The patched image is written over the file, then a separate reader opens it and runs the
    // three header checks in order. The reader is scoped so it closes before file_ reopens, which
    // leaves file_ usable for the next case.
    file_->WriteAt(0, image.data(), static_cast<std::int64_t>(image.size()));
    file_->CloseFile();
    int code = 0;
    {
      TIndexFile reader(file_->FileName(), true);
      reader.OpenFile();
      code = ErrorCode([&] {
        reader.ReadHeader();
        reader.CheckHeaderVersion();
        reader.CheckHeader();
      });
    }
    file_->OpenFile();
    return code;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the good bytes, so each failure comes from its own damage alone.
    Bytes damaged = good;
    std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + c.offset);
    EXPECT_EQ(openCode(damaged), c.code);
  }
  // The untouched image must pass, which shows that the refusals above come from the patches.
  EXPECT_EQ(openCode(good), 0);

  // A file shorter than its header.
  file_->WriteAt(100, nullptr, 0);
  // ReadHeader must refuse a file whose bytes end before the header does.
  EXPECT_EQ(ErrorCode([&] { file_->ReadHeader(); }), kHeaderCorrupt);
}

TEST_F(IndexFileTest, HeaderIsWrittenWhenChangedOrForcedWithItsStamp) {
  DefineTimeTable();
  file_->WriteHeader();
  // Bytes 0 to 3 hold the stamp, which is read from disk rather than from the object.
  const auto stampOnFile = [&] {
    std::uint8_t raw[4];
    file_->ReadAt(0, raw, 4);
    return LoadI32(raw);
  };
  const auto flagOnFile = [&] {
    // Set to 9 first, so a read that stores nothing cannot pass for 0 or 1.
    std::uint8_t flag = 9;
    file_->ReadAt(3979, &flag, 1);
    return flag;
  };
  EXPECT_EQ(stampOnFile(), 1);
  EXPECT_EQ(flagOnFile(), 1);

  // Setting the record count to the value it already has does not mark the header changed, so the
  // write that follows is skipped and the stamp stays 1.
  file_->SetActualRecordCount(0);  // unchanged value: no write due
  EXPECT_FALSE(file_->HeaderChanged());
  file_->WriteHeader();
  EXPECT_EQ(stampOnFile(), 1);

  // A forced write adds to the stamp even though nothing changed, and it clears the change flag.
  file_->WriteHeader(true);
  EXPECT_EQ(stampOnFile(), 2);
  EXPECT_EQ(flagOnFile(), 0) << "forced write of an unchanged header";

  // A real change marks the header again, so the plain write goes through: the stamp becomes 3 and
  // the flag 1.
  file_->IncActualRecordCount();
  file_->WriteHeader();
  EXPECT_EQ(stampOnFile(), 3);
  EXPECT_EQ(flagOnFile(), 1);
}

TEST_F(IndexFileTest, PagesGetTheirNumbersAndTheFileItsLimits) {
  AddRecordNumberIndex();
  // Page 0 is the header, and page 5 is past the end of this small file; both are refused as index
  // page damage.
  EXPECT_EQ(ErrorCode([&] { file_->GetPage(0, 0); }), kIndexPagesCorrupt);
  EXPECT_EQ(ErrorCode([&] { file_->GetPage(0, 5); }), kIndexPagesCorrupt);

  // The page after 976,561 would end past 4,000,000,000 bytes.
  file_->SetNextEndingPageNumber(976'562);
  EXPECT_EQ(ErrorCode([&] { file_->GetNextFreePage(0); }), kTableFull);
  file_->SetNextEndingPageNumber(976'561);
  TPage* last = file_->GetNextFreePage(0);
  EXPECT_EQ(last->PageNumber(), 976'561);
  // Putting the new last page moves the next ending page number one past it.
  file_->PutPage(last);
  EXPECT_EQ(file_->GetNextEndingPageNumber(), 976'562);
}

TEST_F(IndexFileTest, FlushedTreeReadsBackThroughAnotherFileObject) {
  AddRecordNumberIndex();
  // With at most 16 cached pages, the 5000 inserts force pages out and back in many times.
  file_->SetPageCacheLimit(16);
  for (std::int32_t id = 1; id <= 5000; ++id) file_->AddIndexKey(0, PrimaryKey(id).data(), id);
  // Removes 2, 5, ..., 5000, which is 1667 keys, leaving 3333. 4999 stays and 5000 is gone.
  for (std::int32_t id = 2; id <= 5000; id += 3) file_->RemoveIndexKey(0, PrimaryKey(id).data());
  // The header's record count must match the tree for the integrity check after reopening.
  file_->SetActualRecordCount(static_cast<std::int32_t>(file_->GetKeyCount(0)));
  file_->FlushPageBuffers();
  EXPECT_FALSE(file_->HasModifiedPages());
  // After the flush nothing waits in the cache, so the size the object tracks equals the file's
  // actual size.
  EXPECT_EQ(file_->GetSize(), file_->GetFileSize());

  Reopen();
  file_->CheckHeader();
  const TIntegrityReport report = CheckIndexFileIntegrity(*file_);
  EXPECT_TRUE(report.Ok()) << report.ToString();
  EXPECT_EQ(file_->GetKeyCount(0), 3333);
  EXPECT_TRUE(file_->VerifyIndexKey(0, PrimaryKey(4999).data(), 4999));
  EXPECT_FALSE(file_->SearchIndexKeys(0, PrimaryKey(5000).data()));
}

// The page cache is one budget for all indexes: two trees filled side by
// side (one in order, one at random) never hold more than the limit, and
// every page that left the cache comes back from its bytes intact.
TEST_F(IndexFileTest, IndexesShareOnePageBudget) {
  AddRecordNumberIndex();
  // The second index is filled at random while the primary is filled in order, so both trees split
  // and push each other's pages out of the one shared cache.
  const int second = file_->AddSecondaryIndex(MakeDefinition("Second", 5, true));
  file_->SetPageCacheLimit(16);
  std::vector<std::int32_t> shuffled(4000);
  for (std::int32_t i = 0; i < 4000; ++i) shuffled[static_cast<std::size_t>(i)] = i + 1;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  for (std::int32_t id = 1; id <= 4000; ++id) {
    file_->AddIndexKey(0, PrimaryKey(id).data(), id);
    const std::int32_t other = shuffled[static_cast<std::size_t>(id - 1)];
    file_->AddIndexKey(second, PrimaryKey(other).data(), other);
    // Checked after every pair of inserts, not only at the end.
    ASSERT_LE(file_->CachedPageCount(), 16u);
  }
  file_->SetActualRecordCount(4000);
  file_->FlushPageBuffers();
  Reopen();
  const TIntegrityReport report = CheckIndexFileIntegrity(*file_);
  EXPECT_TRUE(report.Ok()) << report.ToString();
  EXPECT_EQ(file_->GetKeyCount(0), 4000);
  EXPECT_EQ(file_->GetKeyCount(second), 4000);
  EXPECT_TRUE(file_->VerifyIndexKey(second, PrimaryKey(1234).data(), 1234));
}

// A walk over every entry of a large index, as a filter's candidates are
// taken, finds every entry but leaves only about kScanKeepBytes of its
// pages cached; a short walk keeps all of its pages, and a page changed
// while the walk ran is never dropped unwritten.
TEST_F(IndexFileTest, LongWalksDoNotLeaveTheIndexUnpackedInTheCache) {
  DefineTimeTable();
  // Every 1000th entry gets the key "ANN", giving 200 named entries and 199,800 blank ones.
  constexpr std::int32_t kLines = 200000;
  const Bytes blank(31, 0);
  Bytes named(31, 0);
  std::memcpy(named.data(), "ANN", 3);
  for (std::int32_t id = 1; id <= kLines; ++id) {
    file_->AddIndexKey(0, PrimaryKey(id).data(), id);
    file_->AddIndexKey(1, (id % 1000 == 0 ? named : blank).data(), id);
  }
  file_->SetActualRecordCount(kLines);
  file_->FlushPageBuffers();
  Reopen();

  // Walks index 1 from the first entry equal to `key` and stops at the first entry with a
  // different key or at the end. It returns the record numbers in index order, and each walk opens
  // its own scan scope.
  const auto walk = [this](const Bytes& key) {
    std::vector<std::int32_t> found;
    const TIndexFile::TScanScope scan(*file_);
    TIndexPosition position;
    Bytes read(31, 0);
    // No entry with this key gives an empty list.
    if (!file_->FindKeyPosition(1, key.data(), 31, position)) return found;
    do {
      std::int32_t recordNumber = 0;
      file_->ReadPosition(1, position, read.data(), &recordNumber);
      if (read != key) break;
      found.push_back(recordNumber);
    } while (file_->StepPosition(1, position, 1));
    return found;
  };

  const std::size_t before = file_->CachedPageCount();
  const std::vector<std::int32_t> all = walk(blank);
  ASSERT_EQ(all.size(), std::size_t{kLines - kLines / 1000});
  const std::size_t leafPages = all.size() / 120;  // at most ~120 entries a page
  // Here about 1665 leaf pages are read, and fewer than half of that many may remain cached
  // afterwards.
  EXPECT_LT(file_->CachedPageCount() - before, leafPages / 2);
  // The same entries again, the dropped pages read anew.
  EXPECT_EQ(walk(blank), all);

  // One employee's few pages stay.
  const std::size_t cached = file_->CachedPageCount();
  const std::vector<std::int32_t> ann = walk(named);
  ASSERT_EQ(ann.size(), std::size_t{kLines / 1000});
  // A short walk keeps its pages, so the cache grows. Repeating it adds nothing because those
  // pages are still cached.
  EXPECT_GT(file_->CachedPageCount(), cached);
  const std::size_t withAnn = file_->CachedPageCount();
  walk(named);
  EXPECT_EQ(file_->CachedPageCount(), withAnn);

  // A key added while a long walk runs survives the walk's end.
  {
    // The outer scope stays open around both the inner walk and the insert, so the page changed by
    // AddIndexKey belongs to a running scan. Finding one more entry after the reopen shows it was
    // written, not dropped.
    const TIndexFile::TScanScope scan(*file_);
    EXPECT_EQ(walk(blank).size(), all.size());
    file_->AddIndexKey(1, blank.data(), kLines + 1);
  }
  file_->FlushPageBuffers();
  Reopen();
  EXPECT_EQ(walk(blank).size(), all.size() + 1);
}

TEST_F(IndexFileTest, WriteBehindLeavesTheSameBytesAsFlushingEachChange) {
  // The same changes, flushed after each one, eagerly and with write-behind.
  TIndexFile eager(index_test::UniqueIndexFileName("eager"), true);
  // Both files get the same changes in the same order, and each change is flushed, so only
  // write-behind differs between them.
  const auto run = [](TIndexFile& file) {
    file.CreateFile();
    file.AddPrimaryIndex(MakeDefinition("", 5, true));
    file.WriteTextIndexParams(GetDefaultTextIndexParams());
    // A forced first flush writes the header with stamp 1.
    file.FlushPageBuffers(true);
    for (std::int32_t id = 1; id <= 1500; ++id) {
      file.AddIndexKey(0, PrimaryKey(id).data(), id);
      file.IncActualRecordCount();
      // Every third id also removes the key before it, so the record count changes in every
      // iteration and each flush writes the header.
      if (id % 3 == 0) {
        file.RemoveIndexKey(0, PrimaryKey(id - 1).data());
        file.DecActualRecordCount();
      }
      file.FlushPageBuffers();
    }
  };
  run(eager);
  file_->SetWriteBehind(true);
  run(*file_);
  const Bytes before = FileBytes();
  file_->SyncFile();
  const Bytes after = FileBytes();
  Bytes expected(static_cast<std::size_t>(eager.GetSize()));
  eager.ReadAt(0, expected.data(), static_cast<std::int64_t>(expected.size()));
  // With write-behind, the flushed bytes are held back until SyncFile.
  EXPECT_NE(before, expected) << "nothing should have been written before the sync";
  EXPECT_EQ(after, expected);
  // The stamp is 1 from the forced flush plus 1500 from the flushes in the loop, which comes to
  // 1501.
  EXPECT_EQ(LoadI32(after.data()), 1501) << "one stamp per flush that wrote the header";
  // The eager file is not the fixture's, so it is deleted here.
  eager.DeleteFile();
}

TEST_F(IndexFileTest, TextParametersSpanChainedPagesAndReadBack) {
  DefineTimeTable();
  TTextIndexParams params = GetDefaultTextIndexParams();
  // Three 2000-character stop words cannot fit in one page, so the parameters take pages 1 and 2.
  params.StopWords = {std::string(2000, 'X'), std::string(2000, 'Y'), std::string(2000, 'Z'), "Q"};
  file_->WriteTextIndexParams(params);
  EXPECT_EQ(file_->GetDataRootPageNumber(kSysTextSlot), 1);
  EXPECT_EQ(file_->GetNextEndingPageNumber(), 3);
  EXPECT_EQ(PageBytes(1)[0], ptData);
  // Bytes 7 to 10 of page 1 name page 2 as the next page of the chain.
  EXPECT_EQ(LoadI32(PageBytes(1).data() + 7), 2);
  EXPECT_EQ(PageBytes(2)[0], ptData);
  EXPECT_EQ(file_->ReadTextIndexParams(), params);

  // Shorter parameters reuse the chain; the defaults need one page.
  file_->WriteTextIndexParams(GetDefaultTextIndexParams());
  // Rewriting with the one-page defaults reuses the chain and adds no new page.
  EXPECT_EQ(file_->GetNextEndingPageNumber(), 3);
  EXPECT_EQ(file_->ReadTextIndexParams(), GetDefaultTextIndexParams());

  // A huge stop word count or a chain that loops back is damage, not a hang.
  file_->WriteTextIndexParams(params);
  file_->FlushPageBuffers();
  Bytes page2 = PageBytes(2);
  // Page 2 now points back to page 1, which makes the chain loop.
  StoreI32(page2.data() + 7, 1);
  file_->WriteAt(2 * 4096, page2.data(), 4096);
  Bytes page1 = PageBytes(1);
  // Byte 13 of page 1 starts the stream, where the stop word count sits; it is set to a billion.
  StoreI32(page1.data() + 13, 1'000'000'000);
  file_->WriteAt(4096, page1.data(), 4096);
  // Dropping the cached pages makes the read see the patched bytes on disk. Either damage must end
  // in kIndexPagesCorrupt.
  file_->FreePageBuffers();
  EXPECT_EQ(ErrorCode([&] { file_->ReadTextIndexParams(); }), kIndexPagesCorrupt);
}

}  // namespace
}  // namespace horvane::engine
