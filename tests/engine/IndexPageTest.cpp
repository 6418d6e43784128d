// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/Page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/base/Bytes.h"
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

// The keys before a branch entry, asked for again and again (as lookups
// do), come from running sums the page builds; every kind of change must
// drop them. After each change every position is asked for several times
// and checked against the counts summed by hand.
TEST(IndexPageTest, KeysBeforeAnEntryFollowEveryChangeOfTheCounts) {
  const TIndexDefinition definition = MakeDefinition("I", 2, true);
  TPage page;
  page.Bind(5, 1, definition);
  page.SetType(ptBranch);
  std::vector<std::int32_t> counts;
  const auto insert = [&](int position, std::int32_t lower) {
    const Bytes key = {static_cast<std::uint8_t>(position), 0};
    page.InsertKeyEntry(position, key.data(), 100 + position, lower);
    counts.insert(counts.begin() + (position - 1), lower);
  };
  const auto check = [&](const char* after) {
    SCOPED_TRACE(after);
    ASSERT_EQ(page.EntryCount(), static_cast<int>(counts.size()));
    for (int round = 0; round < 6; ++round) {
      std::int64_t before = 0;
      for (int position = 1; position <= page.EntryCount() + 1; ++position) {
        ASSERT_EQ(page.GetPageKeyCount(position), before) << "position " << position;
        if (position <= page.EntryCount()) before += counts[static_cast<std::size_t>(position - 1)];
      }
      ASSERT_EQ(page.GetTotalLowerKeyEntryCount(), before);
    }
  };
  for (int i = 1; i <= 40; ++i) insert(i, i * 3);
  check("filling");
  insert(7, 1000);
  check("an insert in the middle");
  page.SetLowerKeyEntryCount(20, 5);
  counts[19] = 5;
  check("a count changed");
  page.DeleteKeyEntry(3);
  counts.erase(counts.begin() + 2);
  check("a delete");

  TPage right;
  right.Bind(6, 1, definition);
  right.SetType(ptBranch);
  page.MoveEntriesTo(right, 30, page.EntryCount() - 29, 1);
  counts.resize(29);
  check("entries moved out");

  Bytes stored(kIndexPageSize);
  ASSERT_TRUE(right.Write(stored.data()));
  ASSERT_TRUE(page.Read(stored.data()));
  counts.clear();
  for (int position = 1; position <= right.EntryCount(); ++position) {
    counts.push_back(right.GetLowerKeyEntryCount(position));
  }
  check("another page read over it");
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

// Searches in ascending byte order guess where a key lies from the values
// of the keys around it; the guesses, and the spans a parent passes down,
// may only shorten the search. Each page shape below is searched for every
// key, every key's neighbours and the values beyond both ends, against a
// plain lower bound over the keys.
TEST(IndexPageTest, GuessedProbesLandWhereALowerBoundDoes) {
  struct TCase {
    const char* name;
    int keySize;
    std::vector<std::uint64_t> values;  // stored big-endian in the key's last bytes
  };
  std::vector<TCase> cases;
  std::vector<std::uint64_t> dense, cubes, squares, duplicates, clustered;
  for (std::uint64_t i = 0; i < 400; ++i) dense.push_back(1000 + i);
  for (std::uint64_t i = 0; i < 300; ++i) cubes.push_back(i * i * i);
  for (std::uint64_t i = 0; i < 300; ++i) squares.push_back(i * i);
  for (std::uint64_t i = 0; i < 300; ++i) duplicates.push_back(i / 37);
  for (std::uint64_t i = 0; i < 200; ++i) clustered.push_back(i < 199 ? i : 0xFFFFFFFFull);
  cases.push_back({"record numbers", 4, dense});
  cases.push_back({"skewed", 4, cubes});
  cases.push_back({"runs of duplicates", 5, duplicates});
  cases.push_back({"one far outlier", 4, clustered});
  // Keys longer than 8 bytes whose first 8 bytes are all equal: the values
  // tie and halving must do the work.
  cases.push_back({"long keys with a common head", 12, dense});
  cases.push_back({"three-byte keys", 3, squares});

  const TByteKeyComparer comparer(false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> keys;
    for (std::uint64_t value : c.values) {
      Bytes key(static_cast<std::size_t>(c.keySize), 0);
      for (int i = 0; i < std::min(c.keySize, 8); ++i) {
        key[static_cast<std::size_t>(c.keySize - 1 - i)] = static_cast<std::uint8_t>(value >> (8 * i));
      }
      keys.push_back(key);
    }
    TPage page;
    FillLeaf(page, MakeDefinition("I", c.keySize, false), keys);
    ASSERT_EQ(page.EntryCount(), static_cast<int>(keys.size()));

    std::vector<Bytes> probes = keys;
    for (const Bytes& key : keys) {
      for (const int step : {-1, 1}) {
        Bytes near = key;
        std::size_t i = near.size();
        // key + 1 or key - 1 as a big-endian number, unless it wraps.
        while (i > 0 && near[i - 1] == (step > 0 ? 0xFF : 0x00)) near[--i] = step > 0 ? 0 : 0xFF;
        if (i == 0) continue;
        near[i - 1] = static_cast<std::uint8_t>(near[i - 1] + step);
        probes.push_back(near);
      }
    }
    probes.push_back(Bytes(static_cast<std::size_t>(c.keySize), 0x00));
    probes.push_back(Bytes(static_cast<std::size_t>(c.keySize), 0xFF));

    const auto value = [&](const Bytes& key) { return KeyPrefixValue(key.data(), c.keySize); };
    const std::vector<TKeySpan> spans = {
        {},
        {value(keys.front()), std::nullopt},
        {value(keys.front()), value(keys.back()) + 1},
        // Spans that mislead: reversed, and far off on both sides.
        {value(keys.back()), value(keys.front())},
        {std::uint64_t{0}, ~std::uint64_t{0}},
        {~std::uint64_t{0}, std::uint64_t{0}},
    };
    for (const Bytes& probe : probes) {
      for (int length : {c.keySize, std::max(1, c.keySize - 2)}) {
        const auto lower = std::lower_bound(keys.begin(), keys.end(), probe,
                                            [length](const Bytes& a, const Bytes& b) {
                                              return std::memcmp(a.data(), b.data(),
                                                                 static_cast<std::size_t>(length)) < 0;
                                            });
        const int expected = static_cast<int>(lower - keys.begin()) + 1;
        for (const TKeySpan& span : spans) {
          ASSERT_EQ(page.FindScan(probe.data(), length, comparer, &span), expected)
              << "length " << length;
        }
        ASSERT_EQ(page.FindScan(probe.data(), length, comparer), expected) << "length " << length;
      }
    }
  }
}

TEST(IndexPageTest, KeyValuesSortAsTheirBytesDo) {
  // Every length from 1 to 10, a pair of keys differing in each byte
  // position that the value covers.
  for (int length = 1; length <= 10; ++length) {
    SCOPED_TRACE(length);
    for (int at = 0; at < std::min(length, 8); ++at) {
      Bytes low(static_cast<std::size_t>(length), 0x5A);
      Bytes high = low;
      low[static_cast<std::size_t>(at)] = 0x10;
      high[static_cast<std::size_t>(at)] = 0xF0;
      EXPECT_LT(KeyPrefixValue(low.data(), length), KeyPrefixValue(high.data(), length));
    }
    const Bytes key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::uint64_t expected = 0;
    for (int i = 0; i < 8; ++i) expected = expected << 8 | (i < length ? key[i] : 0);
    EXPECT_EQ(KeyPrefixValue(key.data(), length), expected);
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
