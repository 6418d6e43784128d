// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"
#include "engine/storage/IndexFile.h"
#include "engine/storage/IndexIntegrity.h"
#include "tests/engine/IndexTestUtil.h"

namespace horvane::engine {
namespace {

using index_test::IndexFileFixture;
using index_test::MakeDefinition;
using index_test::PrimaryKey;

struct TPageInfo {
  int type;
  int count;
  std::int32_t left;
  std::int32_t right;
  std::vector<std::vector<std::uint8_t>> keys;
  std::vector<std::int32_t> numbers;
  std::vector<std::int32_t> lowerCounts;
};

class IndexTreeTest : public IndexFileFixture {
 protected:
  TPageInfo Info(int slot, std::int32_t number) {
    TPage* page = file_->GetPage(slot, number);
    TPageInfo info{page->Type(),
                   page->EntryCount(),
                   page->LeftPageNumber(),
                   page->RightPageNumber(),
                   {},
                   {},
                   {}};
    for (int i = 1; i <= page->EntryCount(); ++i) {
      info.keys.emplace_back(page->Key(i), page->Key(i) + page->KeySize());
      info.numbers.push_back(page->GetRecordNumber(i));
      info.lowerCounts.push_back(page->GetLowerKeyEntryCount(i));
    }
    file_->PutPage(page);
    return info;
  }
  void Insert(std::int32_t id) { file_->AddIndexKey(0, PrimaryKey(id).data(), id); }
  void Remove(std::int32_t id) { file_->RemoveIndexKey(0, PrimaryKey(id).data()); }
  void InsertRange(std::int32_t first, std::int32_t last, std::int32_t step = 1) {
    for (std::int32_t id = first; id <= last; id += step) Insert(id);
  }
};

TEST_F(IndexTreeTest, FirstKeyMakesRootLeafAndItsDeletionFreesThePageForReuse) {
  AddRecordNumberIndex();
  Insert(1);
  ASSERT_EQ(file_->GetRootPageNumber(0), 1);
  TPageInfo root = Info(0, 1);
  EXPECT_EQ(root.type, ptRootLeaf);
  EXPECT_EQ(root.count, 1);
  EXPECT_EQ(root.numbers[0], 1);

  Remove(1);
  EXPECT_EQ(file_->GetRootPageNumber(0), 0);
  EXPECT_EQ(file_->GetNextFreePageNumber(0), 1);
  const std::vector<std::uint8_t> bytes = PageBytes(1);
  EXPECT_EQ(bytes[0], ptRootLeaf) << "a free page keeps its former type";
  EXPECT_TRUE(std::all_of(bytes.begin() + 1, bytes.end(), [](std::uint8_t b) { return b == 0; }));

  Insert(2);
  EXPECT_EQ(file_->GetRootPageNumber(0), 1);
  EXPECT_EQ(file_->GetNextFreePageNumber(0), 0);
  EXPECT_EQ(file_->GetNextEndingPageNumber(), 2);
  ExpectSound(1);
}

TEST_F(IndexTreeTest, KeyBeyondLeafCapacitySplitsItInHalvesUnderNewRoot) {
  AddRecordNumberIndex();
  InsertRange(1, 453);
  EXPECT_EQ(Info(0, 1).count, 453);
  EXPECT_EQ(Info(0, 1).type, ptRootLeaf);

  Insert(454);
  ASSERT_EQ(file_->GetRootPageNumber(0), 3);
  const TPageInfo root = Info(0, 3);
  EXPECT_EQ(root.type, ptRootBranch);
  ASSERT_EQ(root.count, 2);
  EXPECT_EQ(root.numbers, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(root.lowerCounts, (std::vector<std::int32_t>{227, 227}));
  EXPECT_EQ(root.keys[0], PrimaryKey(1));
  EXPECT_EQ(root.keys[1], PrimaryKey(228));

  const TPageInfo left = Info(0, 1);
  const TPageInfo right = Info(0, 2);
  EXPECT_EQ(left.type, ptLeaf);
  EXPECT_EQ(right.type, ptLeaf);
  EXPECT_EQ(left.count, 227);
  EXPECT_EQ(right.count, 227);
  EXPECT_EQ(left.right, 2);
  EXPECT_EQ(right.left, 1);
  ExpectSound(454);

  // The branch entries as stored: key, child, keys below.
  const std::vector<std::uint8_t> bytes = PageBytes(3);
  EXPECT_EQ(LoadU16(bytes.data() + 1), 2);
  EXPECT_EQ(LoadI32(bytes.data() + 13 + 5), 1);
  EXPECT_EQ(LoadI32(bytes.data() + 13 + 9), 227);
  EXPECT_EQ(LoadI32(bytes.data() + 13 + 13 + 5), 2);
}

TEST_F(IndexTreeTest, DeletingFirstKeyOfLeafCarriesNewSeparatorUpwards) {
  // 500-byte keys: 8 entries per page, so a few hundred keys give 3 levels.
  file_->AddPrimaryIndex(EmptyIndexDefinition());
  const int slot = file_->AddSecondaryIndex(MakeDefinition("Wide", 500, true));
  const auto key = [](std::int32_t id) {
    std::vector<std::uint8_t> k(500, 0);
    StoreBigU32(k.data(), static_cast<std::uint32_t>(id));
    return k;
  };
  for (std::int32_t id = 1; id <= 300; ++id) file_->AddIndexKey(slot, key(id).data(), id);
  ExpectSound(300);

  // Follow the second child of the root down its first children to a leaf.
  std::vector<std::int32_t> pathPages{file_->GetRootPageNumber(slot)};
  std::vector<int> pathEntries{2};
  std::int32_t number = Info(slot, pathPages[0]).numbers[1];
  TPageInfo page = Info(slot, number);
  while (page.type != ptLeaf) {
    pathPages.push_back(number);
    pathEntries.push_back(1);
    number = page.numbers[0];
    page = Info(slot, number);
  }
  ASSERT_GE(pathPages.size(), 2u) << "the tree should have at least three levels";
  const std::vector<std::uint8_t> second = page.keys[1];

  file_->RemoveIndexKey(slot, page.keys[0].data());
  for (std::size_t l = 0; l < pathPages.size(); ++l) {
    EXPECT_EQ(Info(slot, pathPages[l]).keys[pathEntries[l] - 1], second) << "level " << l;
  }
  ExpectSound(299);
}

struct TRebalanceCase {
  const char* name;
  std::vector<std::int32_t> inserts;
  std::vector<std::int32_t> removes;
  int rootType;
  std::vector<std::int32_t> rootNumbers;
  std::vector<std::int32_t> rootCounts;
  std::int32_t freeHead;
};

std::vector<std::int32_t> Ids(std::int32_t first, std::int32_t last, std::int32_t step = 1) {
  std::vector<std::int32_t> ids;
  for (std::int32_t id = first; step > 0 ? id <= last : id >= last; id += step) ids.push_back(id);
  return ids;
}

std::vector<std::int32_t> Join(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(IndexTreeTest, UnderflowMergesOrSharesOutWithTheChosenSibling) {
  // Capacity 453, so a leaf below 226 entries underflows.
  const TRebalanceCase cases[] = {
      // The right leaf (last child) takes its left sibling: 227 + 225 fit
      // one page, the root collapses onto the left leaf.
      {"merge with left", Ids(1, 454), {454, 453}, ptRootLeaf, {}, {}, 3},
      // 240 + 225 do not fit: the left sibling keeps the larger half.
      {"balance with left",
       Join(Ids(2, 908, 2), Ids(3, 27, 2)),
       {908, 906},
       ptRootBranch,
       {1, 2},
       {233, 232},
       0},
      // The left leaf (first child) takes its right sibling: 225 + 227 fit.
      {"merge with right", Ids(1, 454), {1, 2}, ptRootLeaf, {}, {}, 3},
      // 225 + 243 do not fit: the right sibling receives the larger half.
      {"balance with right", Ids(1, 470), {1, 2}, ptRootBranch, {1, 2}, {234, 234}, 0},
  };
  for (const TRebalanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    AddRecordNumberIndex();
    for (std::int32_t id : c.inserts) Insert(id);
    for (std::int32_t id : c.removes) Remove(id);
    const std::int32_t records = static_cast<std::int32_t>(c.inserts.size() - c.removes.size());
    const TPageInfo root = Info(0, file_->GetRootPageNumber(0));
    EXPECT_EQ(root.type, c.rootType);
    if (c.rootType == ptRootBranch) {
      EXPECT_EQ(root.numbers, c.rootNumbers);
      EXPECT_EQ(root.lowerCounts, c.rootCounts);
    } else {
      EXPECT_EQ(root.count, records);
      EXPECT_EQ(root.left, 0);
      EXPECT_EQ(root.right, 0);
    }
    EXPECT_EQ(file_->GetNextFreePageNumber(0), c.freeHead);
    ExpectSound(records);
  }
}

TEST_F(IndexTreeTest, SearchVerifyAndPositionsFollowTheKeys) {
  AddRecordNumberIndex();
  InsertRange(10, 10000, 10);  // 1000 keys, 10..10000
  std::int32_t record = 0;
  EXPECT_TRUE(file_->SearchIndexKeys(0, PrimaryKey(500).data(), &record));
  EXPECT_EQ(record, 500);
  EXPECT_FALSE(file_->SearchIndexKeys(0, PrimaryKey(505).data()));
  // Around the last key, where a search for a key above every other one
  // is answered from the right edge of the tree.
  EXPECT_TRUE(file_->SearchIndexKeys(0, PrimaryKey(10000).data(), &record));
  EXPECT_EQ(record, 10000);
  EXPECT_FALSE(file_->SearchIndexKeys(0, PrimaryKey(9995).data()));
  EXPECT_FALSE(file_->SearchIndexKeys(0, PrimaryKey(10001).data()));
  EXPECT_TRUE(file_->SearchIndexKeys(0, PrimaryKey(10).data(), &record));
  EXPECT_EQ(record, 10);
  EXPECT_TRUE(file_->VerifyIndexKey(0, PrimaryKey(500).data(), 500));
  EXPECT_FALSE(file_->VerifyIndexKey(0, PrimaryKey(500).data(), 501));
  EXPECT_EQ(file_->GetKeyCount(0), 1000);

  TIndexPosition position;
  ASSERT_TRUE(file_->GetPositionByNumber(0, 700, position));
  file_->ReadPosition(0, position, nullptr, &record);
  EXPECT_EQ(record, 7000);
  EXPECT_FALSE(file_->GetPositionByNumber(0, 1001, position));
  EXPECT_FALSE(file_->GetPositionByNumber(0, 0, position));

  // A key between two entries finds the next one; a partial key (presence
  // byte only) the first.
  ASSERT_TRUE(file_->FindKeyPosition(0, PrimaryKey(4005).data(), 5, position));
  file_->ReadPosition(0, position, nullptr, &record);
  EXPECT_EQ(record, 4010);
  EXPECT_EQ(position.LogicalNumber, 401);
  ASSERT_TRUE(file_->FindKeyPosition(0, PrimaryKey(0).data(), 1, position));
  EXPECT_EQ(position.LogicalNumber, 1);
  EXPECT_FALSE(file_->FindKeyPosition(0, PrimaryKey(10001).data(), 5, position));

  // Walking backwards from the last entry visits every key once.
  ASSERT_TRUE(file_->GetLastPosition(0, position));
  EXPECT_EQ(position.LogicalNumber, 1000);
  int steps = 0;
  std::int32_t expected = 10000;
  do {
    file_->ReadPosition(0, position, nullptr, &record);
    ASSERT_EQ(record, expected);
    expected -= 10;
    ++steps;
  } while (file_->StepPosition(0, position, -1));
  EXPECT_EQ(steps, 1000);
  EXPECT_EQ(position.LogicalNumber, 1);
}

TEST_F(IndexTreeTest, RemovingAMissingKeyFailsAndChangesNothing) {
  AddRecordNumberIndex();
  InsertRange(1, 600);
  try {
    Remove(1000);
    FAIL() << "no error";
  } catch (const EEngineError& error) {
    EXPECT_EQ(error.Code(), kIndexPagesCorrupt);
  }
  EXPECT_EQ(file_->GetKeyCount(0), 600);
  ExpectSound(600);
}

TEST_F(IndexTreeTest, DamagedTreeGivesCorruptionErrorWithoutHanging) {
  AddRecordNumberIndex();
  InsertRange(1, 454);
  // Turn leaf 1 into a branch whose children are its record numbers: the
  // entry for record 1 points back at page 1 itself.
  TPage* leaf = file_->GetPage(0, 1);
  leaf->SetType(ptBranch);
  file_->PutPage(leaf);
  try {
    file_->SearchIndexKeys(0, PrimaryKey(1).data());
    FAIL() << "no error";
  } catch (const EEngineError& error) {
    EXPECT_EQ(error.Code(), kIndexPagesCorrupt);
  }
  EXPECT_FALSE(CheckIndexIntegrity(*file_, 0).Ok());
}

TEST_F(IndexTreeTest, UnreadablePageBytesGiveCorruptionError) {
  AddRecordNumberIndex();
  InsertRange(1, 454);
  file_->FlushPageBuffers();
  struct TDamage {
    const char* name;
    int offset;
    std::uint8_t value;
  };
  const TDamage damages[] = {
      {"count beyond capacity", 2, 0x7F},  // 227 + 0x7F00 entries
      {"unknown page type", 0, 9},
  };
  for (const TDamage& damage : damages) {
    SCOPED_TRACE(damage.name);
    std::vector<std::uint8_t> bytes(kIndexPageSize);
    file_->ReadAt(2 * kIndexPageSize, bytes.data(), kIndexPageSize);
    const std::uint8_t saved = bytes[damage.offset];
    bytes[damage.offset] = damage.value;
    file_->WriteAt(2 * kIndexPageSize, bytes.data(), kIndexPageSize);
    file_->FreePageBuffers();
    try {
      file_->SearchIndexKeys(0, PrimaryKey(300).data());
      ADD_FAILURE() << "no error";
    } catch (const EEngineError& error) {
      EXPECT_EQ(error.Code(), kIndexPagesCorrupt);
    }
    bytes[damage.offset] = saved;
    file_->WriteAt(2 * kIndexPageSize, bytes.data(), kIndexPageSize);
    file_->FreePageBuffers();
  }
}

// --- randomized inserts and deletes against an ordered model -----------------

struct TModelCase {
  TIndexCompression compression;
  bool unique;
  bool descending;
  // Extra key bytes that no compression can drop: wide keys make deep
  // trees, so that branches split, merge and share out too.
  int padding = 0;
  // Branches without key counts: positions come from walking the leaves.
  bool noKeyCounts = false;
};

class IndexTreeModelTest : public IndexFileFixture,
                           public ::testing::WithParamInterface<TModelCase> {};

// Keys with shared prefixes, runs of zeros and, for a non-unique index, a
// 4-byte record ID at the end: the material every compression form drops.
std::vector<std::uint8_t> ModelKey(std::uint32_t value, std::int32_t recordId, bool unique,
                                   int padding) {
  std::vector<std::uint8_t> key(12 + padding + (unique ? 0 : 4), 0);
  key[0] = 1;
  key[1] = static_cast<std::uint8_t>(value >> 16);
  key[2] = static_cast<std::uint8_t>(value >> 8);
  key[3] = static_cast<std::uint8_t>(value);
  if (value % 4 != 0) StoreBigU32(key.data() + 4, value * 2654435761u);
  if (value % 5 == 0) key[11] = static_cast<std::uint8_t>(value | 1);
  for (int i = 0; i < padding; ++i) key[12 + i] = static_cast<std::uint8_t>((value * 31 + i) | 1);
  if (!unique) FlipIntegerBits(recordId, key.data() + 12 + padding);
  return key;
}

TEST_P(IndexTreeModelTest, MatchesOrderedModelThroughInsertsAndDeletes) {
  const TModelCase config = GetParam();
  const int keySize = 12 + config.padding + (config.unique ? 0 : 4);
  file_->AddPrimaryIndex(EmptyIndexDefinition());
  TIndexDefinition definition =
      MakeDefinition("Model", keySize, config.unique, config.compression, config.descending);
  definition.NoKeyCounts = config.noKeyCounts ? 1 : 0;
  const int slot = file_->AddSecondaryIndex(definition);
  // A small cache makes pages leave and come back through their bytes.
  file_->SetPageCacheLimit(24);

  const auto before = [&](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    return config.descending ? b < a : a < b;
  };
  std::map<std::vector<std::uint8_t>, std::int32_t, decltype(before)> model(before);
  std::vector<std::vector<std::uint8_t>> present;
  std::mt19937 random(20261213u + config.compression * 2 + (config.unique ? 1 : 0));
  std::int32_t nextRecord = 1;

  const auto check = [&](int step) {
    SCOPED_TRACE("after operation " + std::to_string(step));
    ExpectSound(static_cast<std::int32_t>(model.size()));
    std::vector<TExpectedIndexEntry> expected;
    for (const auto& [key, record] : model) expected.push_back({key, record});
    TIntegrityReport report;
    CheckIndexEntries(*file_, slot, expected, report);
    ASSERT_TRUE(report.Ok()) << report.ToString();
    ASSERT_EQ(file_->GetKeyCount(slot), static_cast<std::int64_t>(model.size()));
    if (model.empty()) return;
    // Positions by number and by key agree with the model's order.
    for (int probe = 0; probe < 5; ++probe) {
      const std::int64_t n = 1 + random() % model.size();
      auto it = std::next(model.begin(), n - 1);
      TIndexPosition position;
      ASSERT_TRUE(file_->GetPositionByNumber(slot, n, position));
      std::vector<std::uint8_t> key(keySize);
      std::int32_t record = 0;
      file_->ReadPosition(slot, position, key.data(), &record);
      EXPECT_EQ(key, it->first);
      EXPECT_EQ(record, it->second);
      ASSERT_TRUE(file_->FindKeyPosition(slot, it->first.data(), keySize, position));
      EXPECT_EQ(position.LogicalNumber, n);
    }
    // A search that reads the entry it lands on gives the place and entry
    // the search and a read of its place give: keys present, keys just
    // after them (after a leaf's last entry the answer lies on the next
    // leaf), keys between entries, shortened keys.
    for (int probe = 0; probe < 24; ++probe) {
      std::vector<std::uint8_t> key = std::next(model.begin(), random() % model.size())->first;
      if (probe % 3 == 1) key.back() = static_cast<std::uint8_t>(key.back() + 1);
      if (probe % 3 == 2) {
        key = ModelKey(random() % 20000, nextRecord + probe, config.unique, config.padding);
      }
      for (const int length : {keySize, 1 + probe % keySize}) {
        SCOPED_TRACE(testing::Message() << "probe " << probe << ", length " << length);
        TIndexPosition slow;
        TIndexPosition fast;
        std::vector<std::uint8_t> slowKey(keySize);
        std::vector<std::uint8_t> fastKey(keySize, 0xEE);
        std::int32_t slowRecord = 0;
        std::int32_t fastRecord = -1;
        const bool found = file_->FindKeyPosition(slot, key.data(), length, slow);
        if (found) file_->ReadPosition(slot, slow, slowKey.data(), &slowRecord);
        ASSERT_EQ(file_->FindAndReadKeyPosition(slot, key.data(), length, fast, fastKey.data(),
                                                &fastRecord),
                  found);
        if (!found) continue;
        EXPECT_EQ(fast.PageNumber, slow.PageNumber);
        EXPECT_EQ(fast.Entry, slow.Entry);
        EXPECT_EQ(fast.LogicalNumber, slow.LogicalNumber);
        EXPECT_EQ(fastKey, slowKey);
        EXPECT_EQ(fastRecord, slowRecord);
      }
    }
  };

  // Grow, then shrink to nothing, so that splits, merges, balancing and
  // root collapses all happen.
  int step = 0;
  int placedCount = 0;
  for (const int insertPercent : {80, 25, 0}) {
    const int operations = insertPercent == 0 ? static_cast<int>(present.size()) : 6000;
    for (int i = 0; i < operations; ++i, ++step) {
      if (present.empty() || static_cast<int>(random() % 100) < insertPercent) {
        const std::uint32_t value = random() % 20000;
        const std::int32_t record = nextRecord++;
        std::vector<std::uint8_t> key = ModelKey(value, record, config.unique, config.padding);
        if (model.count(key) != 0) continue;
        TIndexPosition placed;
        file_->AddIndexKey(slot, key.data(), record, &placed);
        model.emplace(key, record);
        // The place the insertion reports is the one a search finds.
        if (placed.PageNumber != 0) {
          ++placedCount;
          TIndexPosition found;
          ASSERT_TRUE(file_->FindKeyPosition(slot, key.data(), keySize, found));
          ASSERT_EQ(placed.PageNumber, found.PageNumber) << "operation " << step;
          ASSERT_EQ(placed.Entry, found.Entry) << "operation " << step;
          ASSERT_EQ(placed.LogicalNumber, found.LogicalNumber) << "operation " << step;
        }
        present.push_back(std::move(key));
      } else {
        const std::size_t pick = random() % present.size();
        std::swap(present[pick], present.back());
        file_->RemoveIndexKey(slot, present.back().data());
        model.erase(present.back());
        present.pop_back();
      }
      if (step % 750 == 0) check(step);
      if (step % 2500 == 0) {
        file_->FlushPageBuffers();
        file_->FreePageBuffers();
      }
    }
  }
  check(step);
  EXPECT_EQ(file_->GetRootPageNumber(slot), 0);
  // Without key counts the place is left to the search once the tree has
  // branches; with them nearly every insertion reports it.
  if (config.noKeyCounts) {
    EXPECT_LT(placedCount, 100);
  } else {
    EXPECT_GT(placedCount, static_cast<int>(nextRecord) / 2);
  }
}

// A full key already in the index (a non-unique index after record IDs
// wrapped around): a search finds the first of the equal keys, so the
// insertion must not claim the place of the new one.
TEST_F(IndexTreeTest, InsertionAfterAnEqualKeyLeavesThePlaceToTheSearch) {
  file_->AddPrimaryIndex(EmptyIndexDefinition());
  const int slot = file_->AddSecondaryIndex(MakeDefinition("Twice", 5, false));
  for (std::int32_t id = 1; id <= 600; ++id) {
    const std::vector<std::uint8_t> key = PrimaryKey(id % 300);
    TIndexPosition placed;
    file_->AddIndexKey(slot, key.data(), id, &placed);
    TIndexPosition found;
    ASSERT_TRUE(file_->FindKeyPosition(slot, key.data(), 5, found));
    if (id <= 300) {
      ASSERT_NE(placed.PageNumber, 0) << id;
      EXPECT_EQ(placed.PageNumber, found.PageNumber) << id;
      EXPECT_EQ(placed.Entry, found.Entry) << id;
      EXPECT_EQ(placed.LogicalNumber, found.LogicalNumber) << id;
    } else {
      std::int32_t record = 0;
      file_->ReadPosition(slot, found, nullptr, &record);
      EXPECT_EQ(record, id - 300) << "the search lands on the older equal key";
      if (placed.PageNumber != 0) {
        EXPECT_EQ(placed.PageNumber, found.PageNumber) << id;
        EXPECT_EQ(placed.Entry, found.Entry) << id;
      }
    }
  }
}

std::string ModelCaseName(const ::testing::TestParamInfo<TModelCase>& param) {
  static const char* const kNames[] = {"None", "DuplicateByte", "TrailingByte", "Full"};
  return std::string(kNames[param.param.compression]) +
         (param.param.unique ? "Unique" : "NonUnique") +
         (param.param.descending ? "Descending" : "") + (param.param.padding > 0 ? "Wide" : "") +
         (param.param.noKeyCounts ? "NoKeyCounts" : "");
}

INSTANTIATE_TEST_SUITE_P(
    CompressionForms, IndexTreeModelTest,
    ::testing::Values(TModelCase{icNone, true, false}, TModelCase{icNone, false, false},
                      TModelCase{icDuplicateByte, true, false},
                      TModelCase{icDuplicateByte, false, false},
                      TModelCase{icTrailingByte, true, false},
                      TModelCase{icTrailingByte, false, false}, TModelCase{icFull, true, false},
                      TModelCase{icFull, false, false}, TModelCase{icNone, true, true},
                      TModelCase{icNone, true, false, 188}, TModelCase{icFull, false, false, 188},
                      TModelCase{icNone, false, false, 100, true}),
    ModelCaseName);

}  // namespace
}  // namespace horvane::engine
