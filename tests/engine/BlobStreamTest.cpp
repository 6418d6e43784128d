// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Blob fields through the dataset layer: blob streams, the cursor's open
// blobs, and what posting, cancelling and deleting leave in the blob file.

#include "engine/public/BlobStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/cursor/BlobIntegrity.h"
#include "engine/cursor/DataCursor.h"
#include "engine/dataset/TableImage.h"
#include "engine/public/DataSetError.h"
#include "engine/public/EngineError.h"
#include "engine/public/EngineTable.h"
#include "engine/storage/BlobFile.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/FieldDefinition.h"
#include "engine/storage/FileHandler.h"
#include "tests/engine/TableFixture.h"

namespace horvane::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Field names of the stream table. kTrxField is the position of kTrx in the list CreateStreamTable
// gives, counting Record Number as 1; that is the form the cursor's OpenBlob and FreeBlob calls
// take.
constexpr char kTrx[] = "Trx Stream Blob";
constexpr char kEmpl[] = "Empl Stream Blob";
constexpr int kTrxField = 4;

// Byte i is seed + 13 * i, cut to eight bits, so seed 1 gives 1, 14, 27, ... and the sequence
// repeats every 256 bytes. Different seeds give different contents, so a read that returns the
// wrong blob fails the comparison.
Bytes Pattern(std::size_t size, std::uint8_t seed = 1) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
  return bytes;
}

// Seven fields, four of them blobs, so tests can check that writing one blob field leaves the
// others null.
void CreateStreamTable(const std::string& name) {
  test::CreateMemoryTable(name,
                          {{"Record Number", ftInteger},
                           {"Pay Period Beginning Date", ftDate},
                           {"Pay Period Ending Date", ftDate},
                           {kTrx, ftBlob},
                           {kEmpl, ftBlob},
                           {"Desc Stream Blob", ftBlob},
                           {"Settings Stream Blob", ftBlob}},
                          {});
}

// The document table of the program, opened as a dataset.
class BlobStreamTest : public ::testing::Test {
 protected:
  // Each test gets its own table name, so memory tables left by one test cannot meet another.
  void SetUp() override {
    name_ = test::UniqueTableName("blobs");
    CreateStreamTable(name_);
    Open(table_);
  }
  // Both cursors are closed before the table they share is dropped.
  void TearDown() override {
    other_.Close();
    table_.Close();
    test::DropMemoryTable(name_);
  }
  void Open(TEngineTable& table) {
    table.SetDatabaseName("Memory");
    table.SetTableName(name_);
    table.Open();
  }

  // Opening with bmWrite starts from empty contents. With empty `contents` nothing is written, so
  // the stream leaves an empty blob behind; the empty-stream test relies on this to null the
  // field.
  static void WriteBlob(TEngineTable& table, const char* field, const Bytes& contents,
                        int mode = bmWrite) {
    TEngineBlobStream stream(table.FieldByName(field), mode);
    if (!contents.empty()) {
      EXPECT_EQ(stream.Write(contents.data(), std::ssize(contents)), std::ssize(contents));
    }
  }
  // The buffer is sized from GetBlobSize and the read must fill it, so a short read fails here
  // rather than showing up as a wrong byte later.
  static Bytes ReadBlob(TEngineTable& table, const char* field) {
    TEngineBlobStream stream(table.FieldByName(field), bmRead);
    Bytes contents(static_cast<std::size_t>(stream.GetBlobSize()));
    EXPECT_EQ(stream.Read(contents.data(), std::ssize(contents)), std::ssize(contents));
    return contents;
  }
  // Appends a record whose Trx blob holds `contents`.
  void AppendWith(const Bytes& contents) {
    table_.Append();
    WriteBlob(table_, kTrx, contents);
    table_.Post();
  }
  void Rewrite(const Bytes& contents) {
    table_.Edit();
    WriteBlob(table_, kTrx, contents);
    table_.Post();
  }

  TBlobFile& File() { return *table_.Cursor().Table().BlobFile(); }
  // Reads the blob slot straight from the active record buffer: the 32-bit block number starts one
  // byte past the field's offset. It is 0 when the field holds no blob.
  std::int32_t FirstBlock(const char* field = kTrx) {
    const TEngineField& f = table_.FieldByName(field);
    return LoadI32(table_.ActiveBuffer() + table_.Cursor().GetFieldDefinition(f.FieldNo()).Offset +
                   1);
  }
  struct Block {
    std::int32_t next;
    std::uint16_t used;
    std::int32_t length;
  };
  // Flushes first so blocks still in the cache reach the file. Then it reads the 18-byte block
  // header: next link at 4, the 16-bit used count at 8, and the blob length at 14, which only the
  // first block of a chain carries.
  Block StoredBlock(std::int32_t number) {
    table_.Cursor().Table().FlushBuffers();
    std::uint8_t header[18];
    File().ReadAt(File().BlockOffset(number), header, 18);
    return {LoadI32(header + 4), LoadU16(header + 8), LoadI32(header + 14)};
  }
  // Empty when the table's blobs check out, so tests compare with "" to show the whole problem
  // list on failure.
  std::string Problems() { return CheckTableBlobIntegrity(table_.Cursor()).ToString(); }

  std::string name_;
  TEngineTable table_;
  TEngineTable other_;
};

// With blocks of 512 bytes and an 18-byte header, each block holds 494 data bytes. So 1000 bytes
// take 494 + 494 + 12 in blocks 1 to 3, and the length 1000 sits in block 1 only.
TEST_F(BlobStreamTest, PostedBlobFillsBlocksOf494Bytes) {
  const Bytes contents = Pattern(1000);
  AppendWith(contents);
  EXPECT_FALSE(table_.FieldByName(kTrx).IsNull());
  EXPECT_EQ(FirstBlock(), 1);
  EXPECT_EQ(File().GetPhysicalBlocksUsed(), 3);
  const Block b1 = StoredBlock(1), b2 = StoredBlock(2), b3 = StoredBlock(3);
  EXPECT_EQ(std::vector({b1.used, b2.used, b3.used}), std::vector<std::uint16_t>({494, 494, 12}));
  EXPECT_EQ(std::vector({b1.length, b2.length, b3.length}), std::vector({1000, 0, 0}));
  EXPECT_EQ(ReadBlob(table_, kTrx), contents);
  EXPECT_TRUE(table_.FieldByName(kEmpl).IsNull());
  EXPECT_EQ(Problems(), "");

  // Exactly 494 bytes fill one block with nothing left over, so the file grows by one block to 4.
  AppendWith(Pattern(494, 7));
  EXPECT_EQ(File().GetPhysicalBlocksUsed(), 4);
  EXPECT_EQ(ReadBlob(table_, kTrx), Pattern(494, 7));
}

// Contents whose memory the post gives back as their blocks reach the file
// are stored as any others, byte for byte: small ones that go block by
// block through the cache, large ones in one run, and runs of several
// batches. The record's blob reads back whole, and can be written again.
TEST_F(BlobStreamTest, ContentsGivenBackOnPostAreStoredAsAnyOther) {
  // A second table gets each blob written the ordinary way, so its blob file is the byte-for-byte
  // reference.
  const std::string plainName = test::UniqueTableName("plain");
  CreateStreamTable(plainName);
  TEngineTable plain;
  plain.SetDatabaseName("Memory");
  plain.SetTableName(plainName);
  plain.Open();
  const auto fileBytes = [](TEngineTable& table) {
    table.Cursor().Table().FlushBuffers();
    TBlobFile& file = *table.Cursor().Table().BlobFile();
    Bytes bytes(static_cast<std::size_t>(file.GetSize()));
    file.ReadAt(0, bytes.data(), std::ssize(bytes));
    return bytes;
  };
  std::uint8_t seed = 1;
  // 1000 bytes go block by block through the cache, 100,000 in one run, and 20,000,000 in a run of
  // several batches. Both tables get every size in the same order, so their files must stay equal
  // after each step.
  for (const std::size_t size : {std::size_t{1000}, std::size_t{100'000}, std::size_t{20'000'000}}) {
    SCOPED_TRACE(size);
    const Bytes contents = Pattern(size, seed++);
    plain.Append();
    WriteBlob(plain, kTrx, contents);
    plain.Post();
    table_.Append();
    {
      TEngineBlobStream stream(table_.FieldByName(kTrx), bmWrite);
      EXPECT_EQ(stream.Write(contents.data(), std::ssize(contents)), std::ssize(contents));
      // Asked for inside the scope, so the stream is gone before Post hands the contents over.
      stream.GiveBackOnPost();
    }
    table_.Post();
    EXPECT_EQ(ReadBlob(table_, kTrx), contents);
    EXPECT_TRUE(fileBytes(table_) == fileBytes(plain));
    EXPECT_EQ(Problems(), "");
  }
  // Rewriting afterwards shows that the record's blob is still an ordinary stored blob.
  Rewrite(Pattern(3000, 9));
  EXPECT_EQ(ReadBlob(table_, kTrx), Pattern(3000, 9));
  EXPECT_EQ(Problems(), "");
  plain.Close();
  test::DropMemoryTable(plainName);
}

// 1000 bytes used blocks 1 to 3; 100 bytes need one block, so block 1 stays and blocks 2 and 3 are
// freed. Block 3 becomes the head of the free chain and links to 2, which ends it with 0.
TEST_F(BlobStreamTest, ShorterContentsKeepTheFirstBlockAndFreeTheRest) {
  AppendWith(Pattern(1000));
  Rewrite(Pattern(100, 3));
  EXPECT_EQ(FirstBlock(), 1);
  EXPECT_EQ(StoredBlock(1).next, 0);
  EXPECT_EQ(File().GetNextFreeBlockNumber(), 3);
  EXPECT_EQ(StoredBlock(3).next, 2);
  EXPECT_EQ(StoredBlock(2).next, 0);
  EXPECT_EQ(ReadBlob(table_, kTrx), Pattern(100, 3));
  EXPECT_EQ(Problems(), "");
}

// An empty write frees all three blocks (the free chain's head is 3), and the record slot goes
// back to block 0.
TEST_F(BlobStreamTest, EmptyStreamFreesTheChainAndLeavesTheFieldNull) {
  AppendWith(Pattern(1000));
  Rewrite({});
  EXPECT_TRUE(table_.FieldByName(kTrx).IsNull());
  EXPECT_EQ(FirstBlock(), 0);
  EXPECT_EQ(File().GetNextFreeBlockNumber(), 3);
  EXPECT_EQ(ReadBlob(table_, kTrx), Bytes());
  EXPECT_EQ(Problems(), "");
}

// bmReadWrite opens on the stored 1000 bytes; seeking to the end and writing 10 gives 1010.
// bmWrite on a field then shows empty contents.
TEST_F(BlobStreamTest, WriteModeStartsEmptyAndReadWriteModeKeepsTheContents) {
  AppendWith(Pattern(1000));
  table_.Edit();
  {
    TEngineBlobStream keep(table_.FieldByName(kTrx), bmReadWrite);
    EXPECT_EQ(keep.GetBlobSize(), 1000);
    keep.Seek(0, soFromEnd);
    const Bytes tail = Pattern(10, 9);
    keep.Write(tail.data(), 10);
  }
  {
    TEngineBlobStream fresh(table_.FieldByName(kEmpl), bmWrite);
    EXPECT_EQ(fresh.GetBlobSize(), 0);
  }
  {
    // The changed contents stay open in the edit: a new stream sees them.
    TEngineBlobStream again(table_.FieldByName(kTrx), bmRead);
    EXPECT_EQ(again.GetBlobSize(), 1010);
  }
  {
    // Opening kTrx with bmWrite again empties the shared open blob, so the post stores nothing and
    // the field becomes null.
    TEngineBlobStream empty(table_.FieldByName(kTrx), bmWrite);
    EXPECT_EQ(empty.GetBlobSize(), 0);
  }
  table_.Post();
  EXPECT_TRUE(table_.FieldByName(kTrx).IsNull());
  EXPECT_EQ(Problems(), "");
}

// Taking the contents out of a stream gives the bytes a read gives; only a
// blob the stream opened on its own is emptied, one open in an edit (which
// other streams share) keeps its contents.
TEST_F(BlobStreamTest, TakenContentsAreTheBlobAndLeaveSharedBlobsAlone) {
  const Bytes contents = Pattern(3000, 5);
  AppendWith(contents);
  // The size is taken before TakeContents, since taking may empty the stream; only `size` bytes of
  // the taken buffer are read.
  const auto take = [&](int mode) {
    TEngineBlobStream stream(table_.FieldByName(kTrx), mode);
    const std::int64_t size = stream.GetBlobSize();
    const TLargeBuffer bytes = stream.TakeContents();
    return Bytes(bytes.get(), bytes.get() + size);
  };
  EXPECT_EQ(take(bmRead), contents);
  EXPECT_EQ(ReadBlob(table_, kTrx), contents);  // the stored blob is untouched

  table_.Edit();
  {
    // While this stream holds the edit's open blob, a second stream that takes the contents must
    // leave the shared blob at 3000 bytes.
    TEngineBlobStream open(table_.FieldByName(kTrx), bmReadWrite);
    EXPECT_EQ(take(bmRead), contents);
    EXPECT_EQ(open.GetBlobSize(), 3000);
  }
  table_.Post();
  EXPECT_EQ(ReadBlob(table_, kTrx), contents);
  {
    // A null field has no contents to take, so TakeContents gives nullptr.
    TEngineBlobStream none(table_.FieldByName(kEmpl), bmRead);
    EXPECT_EQ(none.TakeContents(), nullptr);
  }
  EXPECT_EQ(Problems(), "");
}

TEST_F(BlobStreamTest, ReadsNearTheEndDeliverWhatIsThere) {
  const Bytes contents = Pattern(1000);
  AppendWith(contents);
  TEngineBlobStream stream(table_.FieldByName(kTrx), bmRead);
  const std::int64_t size = stream.GetBlobSize();
  struct Case {
    std::int64_t offset, count, delivered;
  };
  // Reads that start near the end deliver only what is left, e.g. size - 3 with count 10 delivers
  // 3. Reads at or past the end deliver 0 and leave the position at the offset, even 50 past the
  // end.
  for (const Case& c : {Case{size - 3, 10, 3}, Case{size - 1, 2, 1}, Case{size, 5, 0},
                        Case{size + 50, 5, 0}, Case{0, 10, 10}}) {
    Bytes out(16, 0xEE);
    stream.Seek(c.offset, soFromBeginning);
    EXPECT_EQ(stream.Read(out.data(), c.count), c.delivered) << c.offset;
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.delivered,
                           contents.begin() + std::min(c.offset, size)));
    EXPECT_EQ(stream.GetPosition(), c.offset + c.delivered);
  }
}

TEST_F(BlobStreamTest, CancelledEditKeepsTheStoredBlob) {
  AppendWith(Pattern(1000));
  // Flushed so NextBlockNumber is the file's own, before the edit's writes could grow it.
  table_.Cursor().Table().FlushBuffers();
  const std::int32_t next = File().Header().NextBlockNumber;
  table_.Edit();
  WriteBlob(table_, kTrx, Pattern(3000, 5));
  WriteBlob(table_, kEmpl, Pattern(20, 6));
  // Cancel must drop both open blobs without storing them: the file does not grow and no block
  // lands on the free chain.
  table_.Cancel();
  EXPECT_EQ(FirstBlock(), 1);
  EXPECT_TRUE(table_.FieldByName(kEmpl).IsNull());
  EXPECT_EQ(ReadBlob(table_, kTrx), Pattern(1000));
  EXPECT_EQ(File().Header().NextBlockNumber, next);
  EXPECT_EQ(table_.Cursor().Table().BlobFile()->Header().NextFreeBlockNumber, 0);

  // The same for a record never posted.
  table_.Append();
  WriteBlob(table_, kTrx, Pattern(700));
  table_.Cancel();
  EXPECT_EQ(File().Header().NextBlockNumber, next);
  // The cancelled append leaves only the first record.
  EXPECT_EQ(table_.RecordCount(), 1);
  EXPECT_EQ(Problems(), "");
}

TEST_F(BlobStreamTest, DeletingARecordFreesItsBlobs) {
  AppendWith(Pattern(1000));
  table_.Edit();
  WriteBlob(table_, kEmpl, Pattern(600, 2));
  table_.Post();
  // 1000 bytes take 3 blocks and 600 bytes take 2 (494 + 106), 5 in all.
  EXPECT_EQ(File().GetPhysicalBlocksUsed(), 5);
  table_.Delete();
  EXPECT_EQ(table_.RecordCount(), 0);
  EXPECT_NE(File().GetNextFreeBlockNumber(), 0);
  EXPECT_EQ(Problems(), "");     // every block is back on the free chain
  // 2400 bytes need 5 blocks (4 * 494 = 1976, plus 424), so all five come from the free chain and
  // the file does not grow.
  AppendWith(Pattern(2400, 4));  // five blocks: all reused
  EXPECT_EQ(File().GetPhysicalBlocksUsed(), 5);
  EXPECT_EQ(ReadBlob(table_, kTrx), Pattern(2400, 4));
  EXPECT_EQ(Problems(), "");
}

TEST_F(BlobStreamTest, StreamsRefuseWhatTheDatasetDoesNotAllow) {
  AppendWith(Pattern(10));
  // The table is not in edit or insert state after the post, so a write stream is refused at
  // construction.
  EXPECT_THROW(TEngineBlobStream(table_.FieldByName(kTrx), bmWrite), EDatabaseError);
  TEngineBlobStream reader(table_.FieldByName(kTrx), bmRead);
  const Bytes more = Pattern(5);
  EXPECT_THROW(reader.Write(more.data(), 5), EDatabaseError);
  // The stream must throw when opened on an integer field, and the error must carry the field's
  // name; reaching ADD_FAILURE means it did not throw.
  try {
    TEngineBlobStream notBlob(table_.FieldByName("Record Number"), bmRead);
    ADD_FAILURE() << "opened a blob stream on an integer field";
  } catch (const EEngineError& error) {
    EXPECT_EQ(error.Code(), kInvalidBlobField);
    EXPECT_NE(std::string(error.what()).find("Record Number"), std::string::npos);
  }
}

TEST_F(BlobStreamTest, ReadingAfterAnotherCursorRewroteTheBlobRereadsTheRecord) {
  AppendWith(Pattern(1000));
  Open(other_);
  other_.Edit();
  // The other cursor's post writes the blob under a new signature, while table_ keeps the buffer
  // read before it.
  WriteBlob(other_, kTrx, Pattern(1500, 8));
  other_.Post();
  // table_ still holds the record as it was, with the old signature.
  EXPECT_EQ(ReadBlob(table_, kTrx), Pattern(1500, 8));
}

TEST_F(BlobStreamTest, AtMost128BlobsOpenPerCursor) {
  AppendWith(Pattern(10));
  TDataCursor& cursor = table_.Cursor();
  // 129 copies of the same record buffer. OpenBlob writes a handle into the slot of the copy it is
  // given, so each copy can hold a separate open blob.
  std::vector<Bytes> records(
      129, Bytes(table_.ActiveBuffer(), table_.ActiveBuffer() + cursor.GetRecordSize()));
  std::int64_t size = 0;
  for (int i = 0; i < 128; ++i) {
    ASSERT_EQ(cursor.OpenBlob(kTrxField, records[i].data(), size, 1), 0) << i;
  }
  // The 129th open blob exceeds the cursor's 128 and is refused.
  EXPECT_EQ(cursor.OpenBlob(kTrxField, records[128].data(), size, 1), kTooManyOpenBlobs);
  // A slot that already holds a handle takes one more use of its blob.
  EXPECT_EQ(cursor.OpenBlob(kTrxField, records[0].data(), size, 1), 0);
  EXPECT_EQ(size, 10);
  // Handles only mean something to the cursor that made them.
  Bytes forged = records[128];
  // A slot holding a value the cursor never issued is refused as an offset by OpenBlob and as a
  // handle by GetBlobSize.
  StoreI32(forged.data() + cursor.GetFieldDefinition(kTrxField).Offset + 1, -500);
  EXPECT_EQ(cursor.OpenBlob(kTrxField, forged.data(), size, 1), kInvalidBlobOffset);
  EXPECT_EQ(cursor.GetBlobSize(kTrxField, forged.data(), size), kInvalidBlobHandle);
  // Field 1 is the integer Record Number, so it is not a blob field.
  EXPECT_EQ(cursor.OpenBlob(1, records[128].data(), size, 1), kInvalidBlobField);

  // Each of the 128 opens is freed once, and records[0] once more for its second use. Only then
  // does its slot hold the block number again, equal to the untouched records[128].
  for (int i = 0; i < 128; ++i) EXPECT_EQ(cursor.FreeBlob(kTrxField, records[i].data()), 0);
  EXPECT_EQ(cursor.FreeBlob(kTrxField, records[0].data()), 0);  // the second use
  EXPECT_EQ(records[0], records[128]);  // the slot has its block number back
  // After all the frees a handle can be had again, so the limit counts open blobs, not opens made.
  EXPECT_EQ(cursor.OpenBlob(kTrxField, records[128].data(), size, 1), 0);
  EXPECT_EQ(cursor.FreeBlob(kTrxField, records[128].data()), 0);
}

TEST_F(BlobStreamTest, BlockSizeZeroInTheDataHeaderMeans512) {
  table_.Close();
  {
    // The header's BlobBlockSize (bytes 4..7) as an older table stores it.
    TFileHandler data(GetTableFileNames(name_).Data, true);
    // The data file is written directly while the table is closed, so reopening reads the altered
    // header.
    data.OpenFile();
    const std::uint8_t zero[4] = {};
    data.WriteAt(4, zero, 4);
  }
  Open(table_);
  EXPECT_EQ(File().GetBlockSize(), 512);
  AppendWith(Pattern(1000));
  table_.Cursor().Table().FlushBuffers();
  // The blob file is one 512-byte header plus three blocks of 512 for the 1000 bytes: 2048 bytes.
  EXPECT_EQ(File().GetSize(), 512 + 3 * 512);
  EXPECT_EQ(ReadBlob(table_, kTrx), Pattern(1000));
}

TEST_F(BlobStreamTest, DamagedChainGivesAnErrorAndTheDatasetGoesOn) {
  AppendWith(Pattern(1000));
  table_.Cursor().Table().FlushBuffers();
  struct Case {
    std::int32_t block;
    int field;
    std::int32_t value;
    int code;
  };
  // A next link of 77 points past the file's three blocks; a next link of 0 ends the chain before
  // 1000 bytes are read; a first-block length of 1 << 30 cannot fit the chain. Each case yields
  // the error code given.
  for (const Case& c : {Case{2, 4, 77, kBlobBuffersCorrupt}, Case{2, 4, 0, kEndOfBlob},
                        Case{1, 14, 1 << 30, kBlobBuffersCorrupt}}) {
    // The original four bytes are kept so each case can undo its damage and the next case starts
    // from a sound chain.
    std::uint8_t saved[4], bytes[4];
    File().ReadAt(File().BlockOffset(c.block) + c.field, saved, 4);
    StoreI32(bytes, c.value);
    File().WriteAt(File().BlockOffset(c.block) + c.field, bytes, 4);
    // Dropping the cache makes the read go to the file and meet the damaged bytes.
    File().FreeBlockBuffers();
    try {
      ReadBlob(table_, kTrx);
      ADD_FAILURE() << "read a damaged chain";
    } catch (const EEngineError& error) {
      EXPECT_EQ(error.Code(), c.code);
    }
    EXPECT_NE(Problems(), "");
    // The table's full check lists the blob problems, once each.
    EXPECT_EQ(table_.Cursor().CheckTableIntegrity().ToString(), Problems());
    File().WriteAt(File().BlockOffset(c.block) + c.field, saved, 4);
    // The cache is dropped again so no damaged block stays there once the file is restored.
    File().FreeBlockBuffers();
    EXPECT_EQ(ReadBlob(table_, kTrx), Pattern(1000));
  }
  EXPECT_EQ(Problems(), "");
}

TEST_F(BlobStreamTest, TableImagesCarryTheirBlobs) {
  // A document in small: the image of a time table inside a blob, and the
  // image of the blob's table.
  const std::string lines = test::UniqueTableName("lines");
  test::CreateTimeTable(lines);
  TDataCursor time;
  time.SetDatabaseName("Memory");
  time.SetTableName(lines);
  time.OpenCursor();
  for (int i = 0; i < 50; ++i)
    test::AppendLine(time, {"E" + std::to_string(i % 7), "08:00", "09:00", 3600000});

  table_.Append();
  {
    TEngineBlobStream stream(table_.FieldByName(kTrx), bmWrite);
    SaveTableToStream(time, stream);
  }
  table_.Post();
  TMemoryStream document;
  SaveDataSetToStream(table_, document);
  // The saved dataset image is padded to a whole number of 4096-byte units.
  EXPECT_EQ(document.GetSize() % 4096, 0);

  const std::string copy = test::UniqueTableName("copy");
  CreateStreamTable(copy);
  TEngineTable target;
  target.SetDatabaseName("Memory");
  target.SetTableName(copy);
  target.Open();
  // The copy's blob file must check out after loading, as the original's did.
  LoadDataSetFromStream(target, document);
  EXPECT_EQ(target.RecordCount(), 1);
  EXPECT_EQ(CheckTableBlobIntegrity(target.Cursor()).ToString(), "");

  const std::vector<std::int32_t> before = test::IdsInOrder(time);
  test::CreateTimeTable(lines + "2");
  TDataCursor restored;
  restored.SetDatabaseName("Memory");
  restored.SetTableName(lines + "2");
  restored.OpenCursor();
  {
    TEngineBlobStream stream(target.FieldByName(kTrx), bmRead);
    // The time table is rebuilt from the copy's blob, so its IDs prove the blob came through both
    // images unchanged.
    LoadTableFromStream(restored, stream);
  }
  EXPECT_EQ(test::IdsInOrder(restored), before);
  EXPECT_EQ(test::TableProblems(restored), "");

  restored.CloseCursor();
  time.CloseCursor();
  target.Close();
  for (const std::string& name : {lines, lines + "2", copy}) test::DropMemoryTable(name);
}

}  // namespace
}  // namespace horvane::engine
