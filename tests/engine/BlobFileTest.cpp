// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/BlobFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/cursor/BlobIntegrity.h"
#include "engine/public/EngineError.h"
#include "engine/storage/BlobBuffer.h"
#include "engine/storage/FileList.h"
#include "tests/engine/BlobTestUtil.h"

namespace horvane::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte i is seed + 7i modulo 256, so Pattern(3, 1) is 1, 8, 15. Because 7 is odd, any 256
// consecutive bytes all differ, and a blob read back with data shifted, dropped or swapped between
// blocks fails the comparison.
Bytes Pattern(std::size_t size, std::uint8_t seed = 1) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

// One block as the file holds it.
struct StoredBlock {
  // Offsets inside a block: prev at 0, next at 4, the 16-bit used count at 8, signature at 10 and
  // length at 14. The data area runs from 18 to the block's end, which is 494 bytes in a 512-byte
  // block; the cases below poke these same offsets.
  std::int32_t prev, next;
  std::uint16_t used;
  std::int32_t signature, length;
  Bytes data;
};

// Returns the code of the engine error the action raised, or 0 if it finished; exceptions of any
// other type pass on to the test.
int ErrorCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const EEngineError& error) {
    return error.Code();
  }
  return 0;
}

// A blob file of its own in the memory file list for every test.
class BlobFileTest : public ::testing::Test {
 protected:
  // Block size 0 selects the 512-byte default.
  void SetUp() override { Open(0); }
  // Releases the file object before deleting its name from the memory file list.
  void TearDown() override {
    file_.reset();
    TFileList::Instance().DeleteFile(Name(), true);
  }

  // Named after the running test, so each test works on a file of its own; a second Open in the
  // same test creates the file anew under the same name.
  std::string Name() const {
    return std::string("blob_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  void Open(std::int32_t blockSize) {
    file_ = std::make_unique<TBlobFile>(Name(), true);
    file_->SetTableName("blobs");
    file_->SetBlockSize(blockSize);
    file_->CreateFile();
  }

  // Stores new contents as the blob a record slot points at.
  std::int32_t Store(const Bytes& contents, std::int32_t signature, std::int32_t firstBlock = 0,
                     std::int32_t oldSignature = 0) {
    return test_util::StoreBlob(*file_, contents, signature, firstBlock, oldSignature);
  }

  // Reads the whole blob through a read-mode buffer. A signature that differs from the stored one
  // makes Read raise kRecordChanged, as the rewrite test checks.
  Bytes Load(std::int32_t firstBlock, std::int32_t signature) {
    TBlobBuffer buffer(*file_, 1, 1, firstBlock, signature, kBlobOpenRead);
    buffer.Read();
    return Bytes(buffer.Data(), buffer.Data() + buffer.Size());
  }

  Bytes FileBytes() { return test_util::BlobFileBytes(*file_); }

  // Decodes the block from the flushed file bytes rather than from the cache, so it shows what a
  // store or free actually wrote.
  StoredBlock Block(std::int32_t number) {
    const Bytes bytes = FileBytes();
    const std::uint8_t* p = bytes.data() + file_->BlockOffset(number);
    return {LoadI32(p),      LoadI32(p + 4),  LoadU16(p + 8),
            LoadI32(p + 10), LoadI32(p + 14), Bytes(p + 18, p + file_->GetBlockSize())};
  }

  // Overwrites stored bytes and makes the file forget what it cached.
  void Poke(std::int64_t offset, std::int32_t value) {
    test_util::PokeBlobFile(*file_, offset, value);
  }
  // field is a byte offset inside the block (4 next, 10 signature, 14 length), and the value is
  // written as 32 bits.
  void PokeBlock(std::int32_t block, int field, std::int32_t value) {
    Poke(file_->BlockOffset(block) + field, value);
  }

  std::unique_ptr<TBlobFile> file_;
};

TEST_F(BlobFileTest, NewFileHasOnlyItsHeaderOnceFlushed) {
  EXPECT_EQ(file_->GetSize(), 0);  // nothing reaches the file before a flush
  const Bytes bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 512u);
  EXPECT_EQ(LoadI32(&bytes[0]), 1);  // stamp: one header write
  // Byte 8 holds version 5. The free chain head at 9 starts at 0, meaning an empty chain, and the
  // count at 13 is 1, the number the next appended block will get.
  EXPECT_EQ(bytes[8], 5);
  EXPECT_EQ(LoadI32(&bytes[9]), 0);
  EXPECT_EQ(LoadI32(&bytes[13]), 1);
  EXPECT_EQ(bytes[17], 1);  // the changed flag as it stood
  EXPECT_TRUE(std::all_of(bytes.begin() + 18, bytes.end(), [](auto b) { return b == 0; }));
  EXPECT_EQ(file_->GetFileSize(), 512);
  EXPECT_FALSE(file_->WriteHeader());  // unchanged: no second write
}

TEST_F(BlobFileTest, ThousandBytesTakeThreeBlocksWithTheLengthInTheFirst) {
  const Bytes contents = Pattern(1000);
  // 494 + 494 + 12 = 1000, so the contents take blocks 1 to 3, and only the first block carries
  // the length.
  const std::int32_t first = Store(contents, 77);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(file_->GetPhysicalBlocksUsed(), 3);
  EXPECT_EQ(file_->GetFileSize(), 512 + 3 * 512);

  const StoredBlock b1 = Block(1), b2 = Block(2), b3 = Block(3);
  // A doubly linked chain with 0 at both ends.
  EXPECT_EQ(std::vector({b1.prev, b1.next, b2.prev, b2.next, b3.prev, b3.next}),
            std::vector({0, 2, 1, 3, 2, 0}));
  EXPECT_EQ(std::vector({b1.used, b2.used, b3.used}), std::vector<std::uint16_t>({494, 494, 12}));
  EXPECT_EQ(std::vector({b1.length, b2.length, b3.length}), std::vector({1000, 0, 0}));
  EXPECT_EQ(std::vector({b1.signature, b2.signature, b3.signature}), std::vector({77, 77, 77}));
  EXPECT_TRUE(std::equal(contents.begin(), contents.begin() + 494, b1.data.begin()));
  // Bytes 988 to 999 land at the start of block 3, and the rest of its data area stays zero.
  EXPECT_TRUE(std::equal(contents.begin() + 988, contents.end(), b3.data.begin()));
  EXPECT_TRUE(std::all_of(b3.data.begin() + 12, b3.data.end(), [](auto b) { return b == 0; }));

  EXPECT_EQ(Load(first, 77), contents);
}

TEST_F(BlobFileTest, BlockCountFollowsTheDataArea) {
  // Sizes on each side of a block boundary: 494 fills one data area, 495 spills one byte into a
  // second, 988 fills two and 989 needs a third.
  const std::pair<std::size_t, std::int32_t> cases[] = {
      {1, 1}, {494, 1}, {495, 2}, {988, 2}, {989, 3}};
  std::int32_t signature = 0;
  for (const auto& [size, blocks] : cases) {
    const std::int32_t before = file_->GetPhysicalBlocksUsed();
    const Bytes contents = Pattern(size, static_cast<std::uint8_t>(size));
    // Each blob gets a new signature, so a load succeeds only against its own chain.
    const std::int32_t first = Store(contents, ++signature);
    EXPECT_EQ(file_->GetPhysicalBlocksUsed() - before, blocks) << size;
    EXPECT_EQ(Load(first, signature), contents) << size;
  }
}

TEST_F(BlobFileTest, ShorterRewriteKeepsTheFirstBlockAndFreesTheRestLastBlockFirst) {
  const std::int32_t first = Store(Pattern(1000), 1);
  const Bytes shorter = Pattern(100, 9);
  // The rewrite keeps the record's first block, so the returned block is unchanged. 100 bytes fit
  // in it, and blocks 2 and 3 go to the free chain.
  EXPECT_EQ(Store(shorter, 2, first, 1), first);

  EXPECT_EQ(file_->GetNextFreeBlockNumber(), 3);
  const StoredBlock b1 = Block(1), b2 = Block(2), b3 = Block(3);
  EXPECT_EQ(b1.next, 0);
  EXPECT_EQ(b1.used, 100);
  EXPECT_EQ(b1.length, 100);
  EXPECT_EQ(b1.signature, 2);
  EXPECT_TRUE(std::all_of(b1.data.begin() + 100, b1.data.end(), [](auto b) { return b == 0; }));
  EXPECT_EQ(b3.next, 2);  // head of the free chain, then block 2
  EXPECT_EQ(b2.next, 0);
  EXPECT_EQ(b3.signature, 1);  // freed blocks keep the rest of their header
  EXPECT_EQ(Load(first, 2), shorter);
  // Block 1 now carries signature 2, so a reader still holding signature 1 is refused.
  EXPECT_EQ(ErrorCode([&] { Load(first, 1); }), kRecordChanged);

  // The freed space is taken again, last freed first, before the file grows.
  const std::int32_t other = Store(Pattern(1200), 3);
  // 1200 bytes need three blocks (494 + 494 + 212): the free head 3, then 2, then a newly appended
  // block 4, which leaves the free chain empty.
  EXPECT_EQ(other, 3);
  EXPECT_EQ(Block(3).next, 2);
  EXPECT_EQ(Block(2).next, 4);
  EXPECT_EQ(Block(2).prev, 3);
  EXPECT_EQ(file_->GetPhysicalBlocksUsed(), 4);
  EXPECT_EQ(file_->GetNextFreeBlockNumber(), 0);
  EXPECT_EQ(Load(other, 3), Pattern(1200));
}

TEST_F(BlobFileTest, LongerRewriteExtendsTheOldChain) {
  const std::int32_t first = Store(Pattern(100), 1);
  // spare sits in block 2. Freeing it makes block 2 the free head and sets the caller's
  // first-block variable to 0.
  const std::int32_t spare = Store(Pattern(10), 2);
  std::int32_t spareFirst = spare;
  file_->FreeBlobBlocks(spareFirst, false, 2);
  EXPECT_EQ(spareFirst, 0);

  const Bytes longer = Pattern(1500, 4);
  // 1500 bytes need four blocks (3 × 494 = 1482, plus 18): block 1 stays, freed block 2 follows,
  // and blocks 3 and 4 are appended.
  EXPECT_EQ(Store(longer, 5, first, 1), first);
  EXPECT_EQ(Block(first).next, spare);  // the freed block before new ones
  EXPECT_EQ(Load(first, 5), longer);
  EXPECT_EQ(file_->GetPhysicalBlocksUsed(), 4);
}

TEST_F(BlobFileTest, EmptyContentsFreeTheChain) {
  const std::int32_t first = Store(Pattern(1000), 1);
  // A write-mode buffer given no contents writes an empty blob. That frees every block of the
  // chain and sets the first block to 0.
  TBlobBuffer buffer(*file_, 1, 1, first, 1, kBlobOpenWrite);
  buffer.SetSignature(2);
  buffer.Write();
  EXPECT_EQ(buffer.FirstBlock(), 0);
  // After the chain 1, 2, 3 is freed, block 3 heads the free chain, which links down to block 1.
  EXPECT_EQ(file_->GetNextFreeBlockNumber(), 3);
  EXPECT_EQ(Block(3).next, 2);
  EXPECT_EQ(Block(2).next, 1);
  EXPECT_EQ(Block(1).next, 0);
}

TEST_F(BlobFileTest, BlockSizeZeroMeans512AndOthersAreTakenAsGiven) {
  EXPECT_EQ(file_->GetBlockSize(), 512);
  EXPECT_EQ(file_->GetBlockBufferSize(), 494);
  // Reopening replaces the file. 1024 − 18 leaves a 1006-byte data area, so 1007 bytes need two
  // blocks and the second uses one byte.
  Open(1024);
  EXPECT_EQ(file_->GetBlockBufferSize(), 1006);
  const std::int32_t first = Store(Pattern(1007), 1);
  EXPECT_EQ(file_->GetFileSize(), 512 + 2 * 1024);
  EXPECT_EQ(Block(2).used, 1);
  EXPECT_EQ(Load(first, 1), Pattern(1007));
  // Each of these sizes is refused with kHeaderCorrupt, while 64 and 1024 are accepted elsewhere
  // in this file.
  for (const std::int32_t bad : {-512, 10, 63, 70000}) {
    EXPECT_EQ(ErrorCode([&] { file_->SetBlockSize(bad); }), kHeaderCorrupt) << bad;
  }
}

TEST_F(BlobFileTest, BlobsLargerThanTheCacheRoundTrip) {
  // 64 cached blocks of 512 bytes; this blob needs several hundred.
  const Bytes big = Pattern(300000, 3);
  const std::int32_t first = Store(big, 11);
  // Flushing, writing the header and dropping the cache before the load makes the read come from
  // stored bytes, not from cached blocks.
  file_->FlushBlockBuffers();
  file_->WriteHeader();
  file_->FreeBlockBuffers();
  EXPECT_EQ(Load(first, 11), big);
  EXPECT_EQ(file_->GetSize(), file_->GetFileSize());
  // Rewriting in place through the cache keeps every byte too.
  const Bytes other = Pattern(299000, 5);
  // With 494 data bytes a block, 300,000 bytes took 608 blocks (607 × 494 = 299,858, leaving 142).
  // 299,000 bytes need only 606, so blocks 607 and 608 leave the chain, and 608 heads the free
  // chain as block 3 did in the shorter rewrite.
  EXPECT_EQ(Store(other, 12, first, 11), first);
  file_->FlushBlockBuffers();
  file_->FreeBlockBuffers();
  EXPECT_EQ(Load(first, 12), other);
  EXPECT_EQ(file_->GetNextFreeBlockNumber(), 608);  // one block fewer: the last is free
}

TEST_F(BlobFileTest, HeaderChecks) {
  Store(Pattern(1000), 1);
  file_->FlushBlockBuffers();
  file_->WriteHeader();
  // After 1000 bytes are stored the header's count is 4, so a free head of 4 lies past the last
  // block.
  EXPECT_NO_THROW(file_->CheckHeader());

  struct Case {
    int offset;
    std::int32_t value;
    int code;
  };
  const Case cases[] = {
      {8, 4, kWrongVersion},     // version byte (4, with zero bytes after it)
      {9, 4, kHeaderCorrupt},    // free head past the last block
      {9, -1, kHeaderCorrupt},   // negative free head
      {13, 0, kHeaderCorrupt},   // no block count at all
      {13, -7, kHeaderCorrupt},  // negative block count
  };
  for (const Case& c : cases) {
    const Bytes saved = FileBytes();
    // The version is one byte, so it is written alone and the header is read back. A 32-bit poke
    // at 8 would also overwrite the free head that starts at byte 9.
    if (c.offset == 8) {
      std::uint8_t version = 4;
      file_->WriteAt(8, &version, 1);
      file_->ReadHeader();
    } else {
      Poke(c.offset, c.value);
    }
    EXPECT_EQ(ErrorCode([&] { file_->CheckHeader(); }), c.code) << c.offset << " " << c.value;
    // Restores the saved bytes and rereads the header, so each case starts from the sound file.
    file_->WriteAt(0, saved.data(), std::ssize(saved));
    file_->ReadHeader();
  }
}

TEST_F(BlobFileTest, DamagedChainsAreRefusedWithoutHangingOrFreeing) {
  // 1500 bytes are 3 × 494 + 18, so the blob takes four blocks.
  const std::int32_t first = Store(Pattern(1500), 1);  // blocks 1..4
  ASSERT_EQ(file_->GetPhysicalBlocksUsed(), 4);
  const Bytes intact = FileBytes();

  struct Case {
    const char* what;
    std::int32_t block;
    int field;
    std::int32_t value;
    int readCode;  // 0: not checked
    int freeCode;
  };
  // The read result is not checked for the cycle. For the early end and the two length cases
  // freeing succeeds, so the file is only restored, not compared.
  const Case cases[] = {
      {"cycle back to the first block", 3, 4, 1, 0, kBlobBuffersCorrupt},
      {"link past the file", 2, 4, 99, kBlobBuffersCorrupt, kBlobBuffersCorrupt},
      {"negative link", 2, 4, -3, kBlobBuffersCorrupt, kBlobBuffersCorrupt},
      {"foreign signature in the chain", 3, 10, 5, kRecordChanged, kBlobBuffersCorrupt},
      {"chain ends early", 2, 4, 0, kEndOfBlob, 0},
      {"length the file cannot hold", 1, 14, 1 << 30, kBlobBuffersCorrupt, 0},
      {"negative length", 1, 14, -1, kBlobBuffersCorrupt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PokeBlock(c.block, c.field, c.value);
    const int readCode = ErrorCode([&] { Load(first, 1); });
    if (c.readCode != 0) {
      EXPECT_EQ(readCode, c.readCode);
    }
    std::int32_t head = first;
    // head is passed by reference, and a refused free must leave it pointing at the chain.
    const int freeCode = ErrorCode([&] { file_->FreeBlobBlocks(head, false, 1); });
    EXPECT_EQ(freeCode, c.freeCode);
    if (c.freeCode != 0) {
      EXPECT_EQ(head, first);
      EXPECT_EQ(file_->GetNextFreeBlockNumber(), 0);
      // The expected bytes are the intact file with only the poked field changed, so a refused
      // free has written no block and no header.
      EXPECT_EQ(FileBytes(), [&] {
        Bytes expected = intact;
        StoreI32(&expected[file_->BlockOffset(c.block) + c.field], c.value);
        return expected;
      }());
    }
    // A free that succeeded changed blocks and header. The intact bytes go back, the cache is
    // dropped and the header is reread before the next case.
    file_->WriteAt(0, intact.data(), std::ssize(intact));
    file_->FreeBlockBuffers();
    file_->ReadHeader();
  }
}

TEST_F(BlobFileTest, FreeChainDamageIsFoundBeforeAnyBlockChanges) {
  const std::int32_t a = Store(Pattern(1000), 1);  // blocks 1..3
  std::int32_t head = a;
  file_->FreeBlobBlocks(head, false, 1);  // free chain 3 -> 2 -> 1
  PokeBlock(1, 4, 3);                     // 1 -> 3: a cycle
  const Bytes before = FileBytes();
  // 3000 bytes need seven blocks (6 × 494 = 2964), more than the three free ones. The cycle in the
  // free chain is therefore met before any block is taken.
  EXPECT_EQ(ErrorCode([&] { Store(Pattern(3000), 2); }), kBlobBuffersCorrupt);
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(file_->GetNextFreeBlockNumber(), 3);
  // A short blob needs only the head and still works.
  EXPECT_EQ(Store(Pattern(10), 3), 3);
}

TEST_F(BlobFileTest, BlockFetchLimits) {
  // Block numbers start at 1, and a fresh file's count is 1. Only that next number may be fetched,
  // which appends the block, so 2 is refused.
  EXPECT_EQ(ErrorCode([&] { file_->GetBlock(0); }), kBlobBuffersCorrupt);
  EXPECT_EQ(ErrorCode([&] { file_->GetBlock(2); }), kBlobBuffersCorrupt);  // past the end
  {
    // Fetching block 1 appends it and advances the count; the reference is released at the closing
    // brace.
    TBlockRef appended = file_->GetBlock(1);
    EXPECT_EQ(appended->BlockNumber(), 1);
    EXPECT_EQ(file_->Header().NextBlockNumber, 2);
  }
  // Growth stops at 2,000,000,000 blocks and at 4,000,000,000 bytes.
  struct Case {
    int blockSize;
    std::int32_t next;
    int code;
  };
  const Case cases[] = {
      {512, 7'812'499, 0},  // 512 + 7,812,499 * 512 is exactly 4,000,000,000
      {512, 7'812'500, kTableFull},
      {64, 2'000'000'001, kTableFull},
  };
  for (const Case& c : cases) {
    // Each case reopens the file, flushes its header through FileBytes and pokes the count at 13.
    // The next GetBlock then asks to append exactly that block number.
    Open(c.blockSize);
    FileBytes();
    Poke(13, c.next);
    const int code = ErrorCode([&] { file_->GetBlock(c.next); });
    EXPECT_EQ(code, c.code) << c.blockSize << " " << c.next;
    // Drops the appended block from the cache before the next Open.
    file_->FreeBlockBuffers();
  }
}

TEST_F(BlobFileTest, BlockDataOperationsStayInsideTheDataArea) {
  TBlockRef block = file_->GetBlock(1);
  const Bytes data = Pattern(494);
  block->PutBlockData(0, 494, data.data());
  EXPECT_EQ(block->UsedCount, 494);
  Bytes out(494);
  // 490 + 4 reaches the end of the 494-byte area; 490 + 5 would go one byte past it.
  EXPECT_EQ(block->GetBlockData(490, 4, out.data()), 4);
  EXPECT_EQ(ErrorCode([&] { block->GetBlockData(490, 5, out.data()); }), kInvalidBlobLength);
  EXPECT_EQ(ErrorCode([&] { block->PutBlockData(1, 494, data.data()); }), kInvalidBlobLength);
  EXPECT_EQ(ErrorCode([&] { block->TruncateBlockData(495); }), kInvalidBlobLength);
  // Truncating to 10 lowers the used count, so a read of 100 returns 10. It also zeroes byte 10,
  // which held pattern data (1 + 70 = 71).
  block->TruncateBlockData(10);
  EXPECT_EQ(block->GetBlockData(0, 100, out.data()), 10);
  EXPECT_EQ(block->Data()[10], 0);
}

// The integrity check over a file with two blobs and a freed one.
class BlobIntegrityTest : public BlobFileTest {
 protected:
  void SetUp() override {
    BlobFileTest::SetUp();
    // A braced list evaluates left to right. The first blob takes blocks 1 to 3, and the second
    // (600 = 494 + 106) takes blocks 4 and 5, matching "record 1 field 4" and "record 2 field 4"
    // in the reports.
    blobs_ = {{1, 4, Store(Pattern(1000), 1), 1}, {2, 4, Store(Pattern(600), 2), 2}};  // 1-3, 4-5
    std::int32_t gone = Store(Pattern(500), 3);                                        // 6-7
    // The third blob's blocks 6 and 7 go to the free chain, headed by 7.
    file_->FreeBlobBlocks(gone, false, 3);
    // Flushes blocks and header, so the cases' pokes edit stored bytes.
    FileBytes();
  }
  std::string Problems() {
    TIntegrityReport report;
    CheckBlobFileIntegrity(*file_, blobs_, report);
    return report.ToString();
  }
  // The same with a block held dirty in the cache (its bytes unchanged),
  // so that the check cannot read the blocks from the file alone.
  std::string ProblemsThroughTheCache() {
    // GetBlock on a file with no blocks would append block 1, so a block is marked only when one
    // exists.
    if (file_->GetPhysicalBlocksUsed() >= 1) {
      TBlockRef block = file_->GetBlock(1);
      block->Dirty = true;
    }
    const std::string problems = Problems();
    file_->FreeBlockBuffers();
    return problems;
  }
  std::vector<TBlobReference> blobs_;
};

TEST_F(BlobIntegrityTest, SoundFileHasNoProblems) {
  EXPECT_EQ(Problems(), "");
  EXPECT_EQ(ProblemsThroughTheCache(), "");
}

TEST_F(BlobIntegrityTest, EachBrokenInvariantIsReported) {
  struct Case {
    const char* what;
    std::int32_t block;  // 0: the header
    int field;
    std::int32_t value;
    const char* expected;
  };
  // Setting the count at 13 to 20 claims 19 blocks against the 7 stored. Ending block 4's chain
  // leaves block 5 in no blob.
  const Case cases[] = {
      {"chain runs into itself", 3, 4, 2, "block 2 (record 1 field 4): already used by record 1"},
      {"chain runs into another blob", 2, 4, 4,
       "block 4 (record 2 field 4): already used by record 1 field 4"},
      {"chain runs into the free chain", 5, 4, 7,
       "block 7 (record 2 field 4): already used by the "
       "free chain"},
      {"foreign signature", 2, 10, 9, "block 2 (record 1 field 4): signature 9"},
      {"wrong back link", 3, 0, 1, "block 3 (record 1 field 4): previous link 1, expected 2"},
      {"length off", 1, 14, 999, "blocks hold 1000 bytes, the blob length is 999"},
      {"length in a later block", 2, 14, 5, "blob length in a block that is not the first"},
      {"short block inside", 2, 8, 400, "block 2 (record 1 field 4): block before the last"},
      {"used count past the block", 5, 8, 600, "used count 600 past the data area"},
      {"link past the file", 4, 4, 50, "next link 50 outside the file"},
      {"free link past the file", 7, 4, 60, "block 7: next link 60 outside the file"},
      {"free chain head outside", 0, 9, 40, "free chain head 40 outside the file"},
      {"more blocks than the file holds", 0, 13, 20, "header counts 19 blocks, the file holds 7"},
      {"block left out", 4, 4, 0, "block 5: belongs to no blob"},
  };
  const Bytes intact = FileBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.block == 0) {
      Poke(c.field, c.value);
    } else if (c.field == 8) {  // the 16-bit used count
      file_->FlushBlockBuffers();
      std::uint8_t bytes[2];
      StoreU16(bytes, static_cast<std::uint16_t>(c.value));
      file_->WriteAt(file_->BlockOffset(c.block) + 8, bytes, 2);
      file_->FreeBlockBuffers();
    } else {
      PokeBlock(c.block, c.field, c.value);
    }
    const std::string problems = Problems();
    EXPECT_NE(problems.find(c.expected), std::string::npos) << problems;
    // With block 1 held dirty, the report must come out the same, so the check reads cached blocks
    // and stored ones alike.
    EXPECT_EQ(ProblemsThroughTheCache(), problems);
    file_->WriteAt(0, intact.data(), std::ssize(intact));
    file_->FreeBlockBuffers();
    file_->ReadHeader();
  }
  // After the last restore the file is sound again.
  EXPECT_EQ(Problems(), "");
}

TEST_F(BlobIntegrityTest, RecordsPointingOutsideOrAtNothing) {
  blobs_.push_back({3, 5, 0, 0});  // a null blob is fine
  EXPECT_EQ(Problems(), "");
  // Block 99 lies past the seven blocks and -2 is negative; each gets its own entry naming the
  // record and field.
  blobs_.push_back({4, 5, 99, 1});
  blobs_.push_back({5, 5, -2, 1});
  const std::string problems = Problems();
  EXPECT_NE(problems.find("(record 4 field 5): first block 99 outside the file"),
            std::string::npos);
  EXPECT_NE(problems.find("(record 5 field 5): first block -2 outside the file"),
            std::string::npos);
}

}  // namespace
}  // namespace horvane::engine
