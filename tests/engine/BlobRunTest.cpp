// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Long blobs go to and come from the file in runs of blocks, past the block
// cache. These tests hold the runs to the bytes and answers of taking the
// blocks one at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/cursor/BlobIntegrity.h"
#include "engine/public/EngineError.h"
#include "engine/storage/BlobBuffer.h"
#include "engine/storage/BlobFile.h"
#include "engine/storage/FileList.h"
#include "tests/engine/BlobTestUtil.h"

namespace horvane::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kBlockSize = 64;  // 46 data bytes, a cache of 512 blocks
constexpr int kData = kBlockSize - TBlock::kHeaderSize;

Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(seed + i * 13 + i / 251);
  return bytes;
}

class BlobRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::make_unique<TBlobFile>(Name(), true);
    file_->SetTableName("blobs");
    file_->SetBlockSize(kBlockSize);
    file_->CreateFile();
  }
  void TearDown() override {
    file_.reset();
    TFileList::Instance().DeleteFile(Name(), true);
  }

  std::string Name() const {
    return std::string("run_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  std::int32_t Store(const Bytes& contents, std::int32_t signature, std::int32_t firstBlock = 0,
                     std::int32_t oldSignature = 0) {
    const std::int32_t first =
        test_util::StoreBlob(*file_, contents, signature, firstBlock, oldSignature);
    // As posting the record does.
    file_->FlushBlockBuffers();
    file_->WriteHeader();
    return first;
  }

  // The contents read back, or the engine error code the read raised.
  struct TRead {
    int code = 0;
    Bytes contents;
    bool operator==(const TRead&) const = default;
  };
  TRead Load(std::int32_t firstBlock, std::int32_t signature) {
    TBlobBuffer buffer(*file_, 1, 1, firstBlock, signature, kBlobOpenRead);
    try {
      buffer.Read();
    } catch (const EEngineError& error) {
      return {error.Code(), {}};
    }
    return {0, Bytes(buffer.Data(), buffer.Data() + buffer.Size())};
  }

  Bytes FileBytes() { return test_util::BlobFileBytes(*file_); }

  // Writes the blocks of a chain into `image` as the block layout has them.
  void PutChain(Bytes& image, const std::vector<std::int32_t>& blocks, std::int32_t signature,
                const Bytes& contents) {
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      const std::int64_t offset = file_->BlockOffset(blocks[k]);
      if (std::ssize(image) < offset + kBlockSize) image.resize(offset + kBlockSize);
      std::uint8_t* p = image.data() + offset;
      const std::size_t from = k * kData;
      const std::size_t used = std::min<std::size_t>(kData, contents.size() - from);
      StoreI32(p, k == 0 ? 0 : blocks[k - 1]);
      StoreI32(p + 4, k + 1 < blocks.size() ? blocks[k + 1] : 0);
      StoreU16(p + 8, static_cast<std::uint16_t>(used));
      StoreI32(p + 10, signature);
      StoreI32(p + 14, k == 0 ? static_cast<std::int32_t>(contents.size()) : 0);
      std::fill(p + 18, p + kBlockSize, std::uint8_t{0});
      std::copy_n(contents.begin() + static_cast<std::ptrdiff_t>(from), used, p + 18);
    }
  }

  static std::vector<std::int32_t> Numbers(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> numbers;
    for (std::int32_t n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
  }

  void Poke(std::int64_t offset, std::int32_t value) {
    test_util::PokeBlobFile(*file_, offset, value);
  }

  std::unique_ptr<TBlobFile> file_;
};

// The file after writing long blobs, block for block against the layout:
// header, links both ways, used counts, signature, length in the first
// block only, zeros after the data.
TEST_F(BlobRunTest, LongBlobsWrittenAsOneRunHaveTheBlockLayout) {
  struct TCase {
    const char* name;
    std::size_t before;  // a small blob stored (and not flushed) first; 0 none
    bool rewrite;        // the long blob replaces the small one
    std::size_t size;
  };
  const TCase cases[] = {
      {"new blob, last block part full", 0, false, kData * 600 + 17},
      {"new blob, last block full", 0, false, kData * 600},
      {"after a blob still in the cache", 100, false, kData * 700 + 1},
      {"rewrite reusing the first blocks", 100, true, kData * 650 + 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Bytes expected(TBlobHeader::kSize);
    const Bytes small = Pattern(c.before, 9);
    const Bytes big = Pattern(c.size, 3);
    std::int32_t first = 0;
    const std::int32_t smallBlocks = static_cast<std::int32_t>((c.before + kData - 1) / kData);
    if (c.before > 0) {
      first = Store(small, 7);
      if (!c.rewrite) PutChain(expected, Numbers(1, smallBlocks), 7, small);
    }
    const std::int32_t bigFirst = c.rewrite ? Store(big, 8, first, 7) : Store(big, 8);
    const std::int32_t bigBlocks = static_cast<std::int32_t>((c.size + kData - 1) / kData);
    const std::int32_t start = c.rewrite || c.before == 0 ? 1 : smallBlocks + 1;
    EXPECT_EQ(bigFirst, start);
    // The run went past the cache: none of its new blocks is held there.
    EXPECT_LT(file_->HighestCachedBlock(), start + bigBlocks - 1);
    PutChain(expected, Numbers(start, start + bigBlocks - 1), 8, big);

    const Bytes stored = FileBytes();
    const TBlobHeader header = file_->Header();
    EXPECT_EQ(header.NextBlockNumber, start + bigBlocks);
    EXPECT_EQ(header.NextFreeBlockNumber, 0);
    header.Encode(expected.data());
    EXPECT_EQ(stored, expected);

    EXPECT_EQ(Load(bigFirst, 8), (TRead{0, big}));
    std::vector<TBlobReference> blobs = {{1, 1, bigFirst, 8}};
    if (c.before > 0 && !c.rewrite) blobs.push_back({2, 1, first, 7});
    TIntegrityReport report;
    CheckBlobFileIntegrity(*file_, blobs, report);
    EXPECT_TRUE(report.Ok()) << report.ToString();
  }
}

// Reading past the cache must give the contents, or the error, that reading
// block by block gives: the same chain is read once with a clean cache (in
// runs) and once with a dirty block in the cache (block by block).
TEST_F(BlobRunTest, ChainsReadInRunsGiveWhatBlockByBlockReadingGives) {
  // Blob A is stored, freed and followed by C, which takes A's blocks from
  // the free chain (last freed first) and then grows the file: C's chain
  // runs backwards, then forwards.
  const std::int32_t a = Store(Pattern(kData * 700, 1), 1);
  const std::int32_t b = Store(Pattern(kData * 5 + 3, 2), 2);
  std::int32_t freed = a;
  file_->FreeBlobBlocks(freed, false, 1);
  file_->FlushBlockBuffers();
  const Bytes cContents = Pattern(kData * 1500 + 11, 4);
  const std::int32_t c = Store(cContents, 4);
  const Bytes dContents = Pattern(kData * 2000 + 45, 5);
  const std::int32_t d = Store(dContents, 5);
  const Bytes intact = FileBytes();
  const std::int32_t dLast = d + 2000;  // the blocks of D are consecutive

  struct TCase {
    const char* name;
    std::int32_t first, signature;
    std::int32_t block;  // damage: this block's field gets value; 0 none
    int field;
    std::int32_t value;
  };
  const TCase cases[] = {
      {"sound consecutive chain", d, 5, 0, 0, 0},
      {"sound chain through reused blocks", c, 4, 0, 0, 0},
      {"foreign signature inside a run", d, 5, d + 1200, 10, 99},
      {"link past the file inside a run", d, 5, d + 900, 4, dLast + 50},
      {"link back to the first block", d, 5, d + 700, 4, d},
      {"link to another blob", d, 5, d + 300, 4, b},
      {"chain ends early", d, 5, d + 1500, 4, 0},
      {"short used count inside a run", d, 5, d + 1000, 8, 3},
      {"used count past the data area", d, 5, d + 1001, 8, 0x7FFF},
      {"damage in the last block", d, 5, dLast, 8, 1},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<TRead> reads;
    for (const bool blockByBlock : {false, true}) {
      file_->WriteAt(0, intact.data(), std::ssize(intact));
      file_->FreeBlockBuffers();
      file_->ReadHeader();
      if (k.block != 0) {
        const std::int64_t offset = file_->BlockOffset(k.block) + k.field;
        if (k.field == 8) {
          std::uint8_t bytes[2];
          StoreU16(bytes, static_cast<std::uint16_t>(k.value));
          file_->WriteAt(offset, bytes, 2);
        } else {
          Poke(offset, k.value);
        }
      }
      if (blockByBlock) {
        // A dirty block (with the bytes the file has) keeps reads in the cache.
        TBlockRef held = file_->GetBlock(b);
        held->Dirty = true;
      }
      reads.push_back(Load(k.first, k.signature));
    }
    EXPECT_EQ(reads[0], reads[1]);
    if (k.block == 0) {
      EXPECT_EQ(reads[0].code, 0);
      EXPECT_EQ(reads[0].contents, k.first == d ? dContents : cContents);
    }
  }
}

}  // namespace
}  // namespace horvane::engine
