#include "engine/IndexPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/Bytes.h"
#include "tests/engine/IndexTestUtil.h"

namespace horvane::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using index_test::MakeDefinition;

// A leaf of the given shape holding `keys` with record numbers 7, 8, ...
void FillLeaf(TPage& page, const TIndexDefinition& definition, const std::vector<Bytes>& keys,
              int slot = 1) {
  page.Bind(5, slot, definition);
  page.SetType(ptLeaf);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    page.InsertKeyEntry(static_cast<int>(i) + 1, keys[i].data(), static_cast<std::int32_t>(7 + i),
                        0);
  }
}

Bytes Area(const Bytes& buffer, std::size_t size) {
  return Bytes(buffer.begin() + kPageHeaderSize, buffer.begin() + kPageHeaderSize + size);
}

struct TPackCase {
  const char* name;
  TIndexCompression compression;
  bool unique;
  std::vector<Bytes> keys;
  Bytes area;  // the packed entries
};

TEST(IndexPageTest, LeafEntriesPackInEachCompressionForm) {
  const TPackCase cases[] = {
      {"none", icNone, true, {{1, 2, 3}, {1, 2, 4}}, {1, 2, 3, 7, 0, 0, 0, 1, 2, 4, 8, 0, 0, 0}},
      // The first entry of a page always carries the whole key.
      {"duplicate byte",
       icDuplicateByte,
       true,
       {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 9, 9, 9}},
       {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 3, 9, 9, 9, 8, 0, 0, 0}},
      {"trailing byte, unique", icTrailingByte, true, {{1, 2, 0, 0, 0, 0}}, {4, 1, 2, 7, 0, 0, 0}},
      // The record ID at the end of a non-unique key is kept whole.
      {"trailing byte, non-unique",
       icTrailingByte,
       false,
       {{1, 2, 0, 0, 0, 0, 0x80, 0, 0, 5}},
       {4, 1, 2, 0x80, 0, 0, 5, 7, 0, 0, 0}},
      {"full, unique",
       icFull,
       true,
       {{1, 2, 3, 0, 0, 0}, {1, 2, 4, 0, 0, 0}},
       {0, 3, 1, 2, 3, 7, 0, 0, 0, 2, 3, 4, 8, 0, 0, 0}},
      {"full, non-unique",
       icFull,
       false,
       {{1, 5, 0, 0, 0x80, 0, 0, 1}, {1, 6, 0, 0, 0x80, 0, 0, 2}},
       {0, 2, 1, 5, 0x80, 0, 0, 1, 7, 0, 0, 0, 1, 2, 6, 0x80, 0, 0, 2, 8, 0, 0, 0}},
      // Fewer than 5 bytes after the shared prefix: nothing is dropped.
      {"full, non-unique, short rest",
       icFull,
       false,
       {{1, 0, 0, 0, 0x80, 0, 0, 1}, {1, 0, 0, 0, 0x80, 0, 0, 2}},
       {0, 3, 1, 0x80, 0, 0, 1, 7, 0, 0, 0, 7, 0, 2, 8, 0, 0, 0}},
  };
  for (const TPackCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int keySize = static_cast<int>(c.keys[0].size());
    const TIndexDefinition definition = MakeDefinition("I", keySize, c.unique, c.compression);
    TPage page;
    FillLeaf(page, definition, c.keys);
    Bytes buffer(kIndexPageSize);
    ASSERT_TRUE(page.Write(buffer.data()));
    EXPECT_EQ(buffer[0], ptLeaf);
    EXPECT_EQ(LoadU16(buffer.data() + 1), c.keys.size());
    EXPECT_EQ(LoadU16(buffer.data() + 11), c.compression == icNone ? 0 : c.area.size());
    EXPECT_EQ(Area(buffer, c.area.size()), c.area);
    EXPECT_EQ(buffer[kPageHeaderSize + c.area.size()], 0) << "zero after the last entry";

    TPage copy;
    copy.Bind(5, 1, definition);
    ASSERT_TRUE(copy.Read(buffer.data()));
    ASSERT_EQ(copy.EntryCount(), static_cast<int>(c.keys.size()));
    for (int i = 1; i <= copy.EntryCount(); ++i) {
      EXPECT_EQ(Bytes(copy.Key(i), copy.Key(i) + keySize), c.keys[i - 1]) << "entry " << i;
      EXPECT_EQ(copy.GetRecordNumber(i), 6 + i);
    }
  }
}

TEST(IndexPageTest, BranchEntriesCarryKeyCountsUnlessTheIndexHasNone) {
  struct TCase {
    const char* name;
    int slot;
    bool noKeyCounts;
    Bytes area;
  };
  const TCase cases[] = {
      {"with key counts", 1, false, {9, 3, 0, 0, 0, 40, 0, 0, 0}},
      {"index without key counts", 1, true, {9, 3, 0, 0, 0}},
      {"Sys Text", kSysTextSlot, false, {9, 3, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TIndexDefinition definition = MakeDefinition("I", 1, true);
    definition.NoKeyCounts = c.noKeyCounts ? 1 : 0;
    TPage page;
    page.Bind(5, c.slot, definition);
    page.SetType(ptBranch);
    const std::uint8_t key = 9;
    page.InsertKeyEntry(1, &key, 3, 40);
    Bytes buffer(kIndexPageSize);
    ASSERT_TRUE(page.Write(buffer.data()));
    Bytes expected = c.area;
    expected.push_back(0);  // nothing after the entry
    EXPECT_EQ(Area(buffer, expected.size()), expected);
  }
}

// Full pages and single entries of every shape, key sizes on both sides of
// a word: the stored bytes are the entries back to back (key, number, and
// for a branch with key counts the count), zeros after, and reading them
// gives every entry back. Entries are copied a word at a time, so a copy
// that strays past an entry or past the page shows here.
TEST(IndexPageTest, PagesStoreTheirEntriesBackToBackAndReadThemBack) {
  for (const int keySize : {3, 5, 8, 12, 32, 45}) {
    for (const std::uint8_t type : {ptLeaf, ptRootLeaf, ptBranch}) {
      for (const bool noKeyCounts : {false, true}) {
        TIndexDefinition definition = MakeDefinition("I", keySize, true);
        definition.NoKeyCounts = noKeyCounts ? 1 : 0;
        TPage page;
        page.Bind(5, 1, definition);
        page.SetType(type);
        const bool counted = page.IsBranch() && !noKeyCounts;
        const int entrySize = keySize + (counted ? 8 : 4);
        for (const int count : {1, page.GetMaximumKeyEntries()}) {
          SCOPED_TRACE(testing::Message() << "key " << keySize << ", type " << int{type}
                                          << (noKeyCounts ? ", no counts" : "") << ", " << count);
          page.Initialize(type);
          Bytes expected(kPageDataSize, 0);
          for (int i = 1; i <= count; ++i) {
            Bytes key(static_cast<std::size_t>(keySize));
            for (int j = 0; j < keySize; ++j) key[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(i * 7 + j);
            const std::int32_t number = 0x01020300 + i;
            const std::int32_t lower = counted ? 1000 + i : 0;
            page.InsertKeyEntry(i, key.data(), number, lower);
            std::uint8_t* at = expected.data() + (i - 1) * entrySize;
            std::copy(key.begin(), key.end(), at);
            StoreI32(at + keySize, number);
            if (counted) StoreI32(at + keySize + 4, lower);
          }
          Bytes buffer(kIndexPageSize, 0xEE);
          ASSERT_TRUE(page.Write(buffer.data()));
          EXPECT_EQ(buffer[0], type);
          EXPECT_EQ(LoadU16(buffer.data() + 1), count);
          EXPECT_EQ(Area(buffer, kPageDataSize), expected);

          TPage back;
          back.Bind(5, 1, definition);
          ASSERT_TRUE(back.Read(buffer.data()));
          ASSERT_EQ(back.EntryCount(), count);
          for (int i = 1; i <= count; ++i) {
            ASSERT_TRUE(std::equal(back.Key(i), back.Key(i) + keySize,
                                   expected.data() + (i - 1) * entrySize));
            ASSERT_EQ(back.GetRecordNumber(i), 0x01020300 + i);
            ASSERT_EQ(back.GetLowerKeyEntryCount(i), counted ? 1000 + i : 0);
          }
          EXPECT_EQ(back.GetTotalLowerKeyEntryCount(), page.GetTotalLowerKeyEntryCount());
          Bytes again(kIndexPageSize, 0x11);
          ASSERT_TRUE(back.Write(again.data()));
          EXPECT_EQ(again, buffer);
        }
      }
    }
  }
}

// Leaves hold no key counts and branches do, so their entries differ in
// width: a page that changes between the two keeps every key and number,
// and a branch made from a leaf counts nothing below its entries.
TEST(IndexPageTest, EntriesSurviveAChangeBetweenLeafAndBranch) {
  const TIndexDefinition definition = MakeDefinition("I", 6, true);
  TPage page;
  FillLeaf(page, definition, {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}});
  page.SetType(ptBranch);
  page.SetLowerKeyEntryCount(2, 40);
  page.InsertKeyEntry(4, Bytes{4, 4, 4, 4, 4, 4}.data(), 99, 5);
  ASSERT_EQ(page.EntryCount(), 4);
  EXPECT_EQ(page.GetTotalLowerKeyEntryCount(), 45);
  page.SetType(ptLeaf);
  ASSERT_EQ(page.EntryCount(), 4);
  EXPECT_EQ(page.GetTotalLowerKeyEntryCount(), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(Bytes(page.Key(i), page.Key(i) + 6), Bytes(6, static_cast<std::uint8_t>(i)));
    EXPECT_EQ(page.GetRecordNumber(i), i < 4 ? 6 + i : 99);
    EXPECT_EQ(page.GetLowerKeyEntryCount(i), 0);
  }
  page.SetType(ptBranch);
  EXPECT_EQ(page.GetTotalLowerKeyEntryCount(), 0);
  EXPECT_EQ(page.GetRecordNumber(4), 99);
}

TEST(IndexPageTest, CapacityFollowsKeySizeAndPageKind) {
  struct TCase {
    int keySize;
    int leaf;
    int branch;
  };
  for (const TCase c : {TCase{5, 453, 314}, TCase{31, 116, 104}, TCase{526, 7, 7}}) {
    SCOPED_TRACE(c.keySize);
    TPage page;
    page.Bind(1, 1, MakeDefinition("I", c.keySize, true));
    page.SetType(ptLeaf);
    EXPECT_EQ(page.GetMaximumKeyEntries(), c.leaf);
    page.SetType(ptRootBranch);
    EXPECT_EQ(page.GetMaximumKeyEntries(), c.branch);
  }
}

// A hint only spares comparisons: whatever entry is offered, even a wrong
// or impossible one, the answer is the search's. Probes fall below, on,
// between and above the keys, duplicates included, in both orders.
TEST(IndexPageTest, AHintNeverChangesWhereAScanLands) {
  const std::vector<Bytes> keys = {{2}, {4}, {4}, {4}, {6}, {8}, {10}};
  for (const bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "descending" : "ascending");
    const TByteKeyComparer comparer(descending);
    std::vector<Bytes> ordered = keys;
    if (descending) std::reverse(ordered.begin(), ordered.end());
    TPage page;
    FillLeaf(page, MakeDefinition("I", 1, false), ordered);
    const int count = static_cast<int>(ordered.size());
    for (std::uint8_t probe = 0; probe <= 11; ++probe) {
      SCOPED_TRACE(static_cast<int>(probe));
      // Where the key belongs: after the entries ordered before it; an
      // equal key may be answered by any of its equals.
      int before = 0;
      int equals = 0;
      for (const Bytes& key : ordered) {
        const int order = comparer.Compare(key.data(), &probe, 1);
        before += order < 0 ? 1 : 0;
        equals += order == 0 ? 1 : 0;
      }
      const int plain = page.InsertScan(&probe, 1, comparer);
      if (equals == 0) {
        EXPECT_EQ(plain, before);
      } else {
        EXPECT_GT(plain, before);
        EXPECT_LE(plain, before + equals);
      }
      for (int hint = -1; hint <= count + 2; ++hint) {
        SCOPED_TRACE(hint);
        EXPECT_EQ(page.InsertScan(&probe, 1, comparer, hint), plain);
        EXPECT_EQ(page.SearchScan(&probe, 1, comparer, hint), std::max(plain, 1));
      }
    }
  }
}

TEST(IndexPageTest, DamagedPageBytesAreRefused) {
  struct TCase {
    const char* name;
    TIndexCompression compression;
    int count;
    int compressedSize;
    Bytes area;
  };
  const TCase cases[] = {
      {"count beyond capacity", icNone, 1000, 0, {}},
      {"duplicates on the first entry", icDuplicateByte, 1, 7, {1, 2, 3, 7, 0, 0, 0}},
      {"duplicates beyond the key",
       icDuplicateByte,
       2,
       14,
       {0, 1, 2, 3, 7, 0, 0, 0, 9, 8, 0, 0, 0, 0}},
      {"trailing zeros beyond the key", icTrailingByte, 1, 5, {9, 7, 0, 0, 0}},
      {"entries run past the compressed size", icFull, 2, 9, {0, 0, 1, 2, 3, 7, 0, 0, 0}},
      {"compressed size beyond the data area", icFull, 1, 5000, {0, 0, 1, 2, 3, 7, 0, 0, 0}},
      {"compressed size larger than the entries", icFull, 1, 12, {0, 0, 1, 2, 3, 7, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes buffer(kIndexPageSize, 0);
    buffer[0] = ptLeaf;
    StoreU16(buffer.data() + 1, static_cast<std::uint16_t>(c.count));
    StoreU16(buffer.data() + 11, static_cast<std::uint16_t>(c.compressedSize));
    std::copy(c.area.begin(), c.area.end(), buffer.begin() + kPageHeaderSize);
    TPage page;
    page.Bind(5, 1, MakeDefinition("I", 3, true, c.compression));
    EXPECT_FALSE(page.Read(buffer.data()));
    EXPECT_EQ(page.EntryCount(), 0);
  }
}

TEST(IndexPageTest, FreePageIsWrittenEmptyKeepingItsType) {
  TPage page;
  FillLeaf(page, MakeDefinition("I", 3, true), {{1, 2, 3}});
  page.SetLeftPageNumber(4);
  page.MarkFree(9);
  Bytes buffer(kIndexPageSize);
  ASSERT_TRUE(page.Write(buffer.data()));
  Bytes expected(kIndexPageSize, 0);
  expected[0] = ptLeaf;
  StoreI32(expected.data() + 7, 9);
  EXPECT_EQ(buffer, expected);
}

}  // namespace
}  // namespace horvane::engine
