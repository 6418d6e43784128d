// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/IndexIntegrity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/public/EngineError.h"
#include "engine/storage/IndexFile.h"
#include "tests/engine/IndexTestUtil.h"

namespace horvane::engine {
namespace {

using index_test::IndexFileFixture;
using index_test::PrimaryKey;

// A two-level primary index of 454 keys: leaves 1 (ids 1..227) and 2
// (ids 228..454) under root page 3.
class IndexIntegrityTest : public IndexFileFixture {
 protected:
  void SetUp() override {
    IndexFileFixture::SetUp();
    AddRecordNumberIndex();
    for (std::int32_t id = 1; id <= 454; ++id) file_->AddIndexKey(0, PrimaryKey(id).data(), id);
    file_->SetActualRecordCount(454);
  }

  // Fetches the page through the file's page buffers, lets the case edit it in memory, then hands
  // it back with PutPage so the checker sees the edit. Page 0 is passed as the slot, so every edit
  // hits the primary index.
  void Damage(std::int32_t number, const std::function<void(TPage&)>& change) {
    TPage* page = file_->GetPage(0, number);
    change(*page);
    file_->PutPage(page);
  }

  // The slot, page and entry must match exactly, but the message only has to contain the text.
  // This lets a case name the fault without spelling out the whole message. Returns true as soon
  // as any problem in the report matches.
  static bool Has(const TIntegrityReport& report, int slot, std::int32_t page, int entry,
                  const std::string& text) {
    for (const TIntegrityProblem& problem : report.Problems) {
      if (problem.Slot == slot && problem.Page == page && problem.Entry == entry &&
          problem.Message.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
};

// With the untouched 454-key fixture, the check must report nothing; the full report is printed if
// it does.
TEST_F(IndexIntegrityTest, SoundFileHasNoProblems) {
  const TIntegrityReport report = CheckIndexFileIntegrity(*file_);
  EXPECT_TRUE(report.Ok()) << report.ToString();
}

// Each case damages one or two fields of the tree and lists where the fault must appear. Other
// problems in the report are allowed, as Has only looks for the listed ones.
TEST_F(IndexIntegrityTest, EachBrokenInvariantIsReportedWhereItIs) {
  struct TExpected {
    int slot;
    std::int32_t page;
    int entry;
    const char* text;
  };
  struct TCase {
    const char* name;
    std::function<void()> damage;
    std::vector<TExpected> expected;
  };
  const std::vector<TCase> cases = {
      {"key count off",
       [&] { Damage(3, [](TPage& p) { p.SetLowerKeyEntryCount(1, 200); }); },
       {{0, 3, 1, "key count 200 but 227 leaf entries"}}},
      {"branch key differs from the child's first key",
       [&] { Damage(3, [](TPage& p) { p.UpdateKeyEntry(2, PrimaryKey(229).data()); }); },
       {{0, 3, 2, "differs from the first key"}}},
      {"keys out of order",
       [&] {
         // Entry 5 of leaf 1 becomes key 1000, so entry 6 (id 6) is no longer above it. Entry 227,
         // the last key of leaf 1, also becomes 1000, so the first key of leaf 2 (id 228) is not
         // above the last key of the leaf before it.
         Damage(1, [](TPage& p) {
           p.UpdateKeyEntry(5, PrimaryKey(1000).data());
           p.UpdateKeyEntry(227, PrimaryKey(1000).data());
         });
       },
       {{0, 1, 6, "not above the key before it"}, {0, 2, 1, "not above the last key"}}},
      {"broken sibling link",
       [&] { Damage(2, [](TPage& p) { p.SetLeftPageNumber(0); }); },
       {{0, 2, 0, "left sibling 0, expected 1"}}},
      {"free chain into the tree",
       [&] { file_->SetNextFreePageNumber(0, 2); },
       {{0, 0, 0, "free chain reaches page 2, already used by the tree of index 0"}}},
      {"record count differs",
       [&] { file_->SetActualRecordCount(450); },
       {{0, 0, 0, "454 keys but 450 active records"}}},
      {"child beyond the file",
       [&] { Damage(3, [](TPage& p) { p.SetRecordNumber(2, 77); }); },
       {{0, 3, 2, "points to page 77 outside the file"}, {-1, 2, 0, "belongs to no index"}}},
      {"two faults at once",
       [&] {
         // Root entry 2 now claims one key for leaf 2, which holds 227. Leaf 1 also loses its
         // right link, so one round of checks must report both faults.
         Damage(3, [](TPage& p) { p.SetLowerKeyEntryCount(2, 1); });
         Damage(1, [](TPage& p) { p.SetRightPageNumber(0); });
       },
       {{0, 3, 2, "key count 1 but 227"}, {0, 1, 0, "right sibling 0, expected 2"}}},
  };
  // Every case changes the file, so the fixture is torn down and built again first. The pages are
  // flushed before the damage is applied.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    file_->FlushPageBuffers();
    c.damage();
    const TIntegrityReport report = CheckIndexFileIntegrity(*file_);
    for (const TExpected& e : c.expected) {
      EXPECT_TRUE(Has(report, e.slot, e.page, e.entry, e.text))
          << "missing: " << e.text << "\nreport:\n"
          << report.ToString();
    }
  }
}

TEST_F(IndexIntegrityTest, PageOutsideEveryTreeAndChainIsReported) {
  // Adding and then removing a key in the deleted-records slot leaves a page at the head of that
  // slot's free chain. That page number is kept in freed.
  file_->AddIndexKey(kSysDeletedSlot, PrimaryKey(1).data(), 1);
  file_->RemoveIndexKey(kSysDeletedSlot, PrimaryKey(1).data());
  const std::int32_t freed = file_->GetNextFreePageNumber(kSysDeletedSlot);
  // Cutting the free chain to 0 leaves the freed page out of every tree and chain. Exactly one
  // problem is expected, reported against the file page and not against an index.
  file_->SetNextFreePageNumber(kSysDeletedSlot, 0);
  file_->FlushPageBuffers();
  const TIntegrityReport report = CheckIndexFileIntegrity(*file_);
  ASSERT_EQ(report.Problems.size(), 1u) << report.ToString();
  EXPECT_EQ(report.Problems[0].ToString(),
            "file page " + std::to_string(freed) +
                ": page belongs to no index tree, free chain or data chain");
}

TEST_F(IndexIntegrityTest, EntriesAreComparedWithTheRecords) {
  // A record list for index 0. Id 100 is left out, id 300 is claimed by record 999, and id 500 is
  // added with no key in the index.
  std::vector<TExpectedIndexEntry> expected;
  for (std::int32_t id = 1; id <= 454; ++id) {
    if (id == 100) continue;                                     // in the index, no record
    expected.push_back({PrimaryKey(id), id == 300 ? 999 : id});  // filed elsewhere
  }
  expected.push_back({PrimaryKey(500), 500});  // record without a key
  TIntegrityReport report;
  CheckIndexEntries(*file_, 0, expected, report);
  ASSERT_EQ(report.Problems.size(), 3u) << report.ToString();
  // Leaf 1 holds ids 1..227, so id 100 is entry 100 of page 1. Id 300 is entry 300 - 227 = 73 of
  // page 2. The missing key 500 has no place in the tree, so it is reported at page 0 entry 0.
  EXPECT_TRUE(Has(report, 0, 1, 100, "0180000064 of record 100 has no record"));
  EXPECT_TRUE(Has(report, 0, 2, 73, "filed under record 300, expected record 999"));
  EXPECT_TRUE(Has(report, 0, 0, 0, "key 01800001F4 of record 500 is missing"));
}

// A sound index is recognised without sorting; every way of missing that
// must still give the full, sorted report of the comparison.
TEST_F(IndexIntegrityTest, EntriesThatDoNotMatchExactlyGetTheFullComparison) {
  // Each case edits a correct list of expected entries and gives the exact report lines in order.
  // An empty list means the index must be taken as sound.
  struct TCase {
    const char* name;
    std::function<void(TExpectedIndexEntries&)> change;
    std::vector<std::string> problems;  // in report order
  };
  const TCase cases[] = {
      {"exact, in record order", [](TExpectedIndexEntries&) {}, {}},
      {"exact, records in another order",
       [](TExpectedIndexEntries& e) {
         // Reverses the record numbers and rebuilds the flat key buffer one KeySize block at a
         // time in reverse order. Each key therefore stays paired with its record.
         std::reverse(e.Records.begin(), e.Records.end());
         decltype(e.Keys) reversed;
         for (std::size_t i = e.Size(); i-- > 0;) {
           reversed.insert(reversed.end(), e.Keys.begin() + i * e.KeySize,
                           e.Keys.begin() + (i + 1) * e.KeySize);
         }
         e.Keys = reversed;
       },
       {}},
      {"two records swap their keys",
       [](TExpectedIndexEntries& e) { std::swap(e.Records[9], e.Records[10]); },
       {"index 0 page 1 entry 10: key 018000000A filed under record 10, expected record 11",
        "index 0 page 1 entry 11: key 018000000B filed under record 11, expected record 10"}},
      {"one key expected for two records",
       [](TExpectedIndexEntries& e) {
         // Appends a copy of record 5's key (block 4) for record 600. The index has only one such
         // key, so record 600's key is reported missing.
         e.Add(std::span(e.Keys).subspan(4 * e.KeySize, e.KeySize), 600);
       },
       {"index 0: key 0180000005 of record 600 is missing"}},
      {"a record expected twice, one key short",
       [](TExpectedIndexEntries& e) { e.Records[5] = 5; },
       {"index 0 page 1 entry 6: key 0180000006 filed under record 6, expected record 5"}},
      {"one key becomes another record's",
       [](TExpectedIndexEntries& e) { e.Keys[19 * e.KeySize + e.KeySize - 1] ^= 0x40; },
       {"index 0 page 1 entry 20: key 0180000014 of record 20 has no record",
        "index 0 page 1 entry 84: key 0180000054 filed under record 84, expected record 20",
        "index 0: key 0180000054 of record 84 is missing"}},
      {"one record fewer",
       [](TExpectedIndexEntries& e) {
         // Dropping record 454 and its key block leaves the last entry of leaf 2 (entry 227)
         // without a record.
         e.Records.pop_back();
         e.Keys.resize(e.Keys.size() - e.KeySize);
       },
       {"index 0 page 2 entry 227: key 01800001C6 of record 454 has no record"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TExpectedIndexEntries expected;
    // The key stride is taken from the file's index 0, so the flat key buffer has the same layout
    // as the index.
    expected.KeySize = file_->GetKeySize(0);
    for (std::int32_t id = 1; id <= 454; ++id) expected.Add(PrimaryKey(id), id);
    c.change(expected);
    TIntegrityReport report;
    CheckIndexEntries(*file_, 0, std::move(expected), report);
    std::vector<std::string> problems;
    // The report is turned into strings and compared whole, so both its content and its order are
    // checked.
    for (const TIntegrityProblem& problem : report.Problems) problems.push_back(problem.ToString());
    EXPECT_EQ(problems, c.problems);
  }
}

// Random damage to the pages of a flushed file: the check must describe it
// without failing itself, and no operation may do worse than raise an
// engine error. Where the check finds nothing wrong, searching, inserting
// and walking must work.
TEST_F(IndexIntegrityTest, RandomPageDamageIsReportedOrRaisedNeverWorse) {
  // A second index with 16-byte keys gives the random damage more pages to hit, and a second tree
  // layout.
  const int wide = file_->AddSecondaryIndex(index_test::MakeDefinition("Wide", 16, false, icFull));
  std::vector<std::uint8_t> wideKey(16, 0);
  // Writes into one shared buffer and returns a pointer to it, so each call overwrites the key
  // from the call before. Bytes 1 and 2 repeat across ids, so many keys share a prefix. The
  // flipped id in bytes 12..15 makes each key distinct.
  const auto makeWide = [&](std::int32_t id) {
    wideKey[0] = 1;
    wideKey[1] = static_cast<std::uint8_t>(id % 7);
    wideKey[2] = static_cast<std::uint8_t>(id >> 4);
    FlipIntegerBits(id, wideKey.data() + 12);
    return wideKey.data();
  };
  for (std::int32_t id = 1; id <= 454; ++id) file_->AddIndexKey(wide, makeWide(id), id);
  file_->WriteTextIndexParams(GetDefaultTextIndexParams());
  file_->FlushPageBuffers(true);
  // The whole flushed file is kept as an image, and every round starts its damage from this same
  // image.
  std::vector<std::uint8_t> image(static_cast<std::size_t>(file_->GetSize()));
  file_->ReadAt(0, image.data(), static_cast<std::int64_t>(image.size()));

  // A fixed seed gives the same 150 rounds of damage on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::uint8_t> damaged = image;
    const int hits = 1 + static_cast<int>(random() % 6);
    for (int h = 0; h < hits; ++h) {
      // Offsets are drawn from kIndexHeaderSize up to the end of the file, so the header itself is
      // never hit.
      const std::size_t at = kIndexHeaderSize + random() % (damaged.size() - kIndexHeaderSize);
      damaged[at] = static_cast<std::uint8_t>(random());
    }
    // Writes the damaged image over the file, drops the cached pages and rereads the header. The
    // check and the operations then read the damaged bytes.
    file_->WriteAt(0, damaged.data(), static_cast<std::int64_t>(damaged.size()));
    file_->FreePageBuffers();
    file_->ReadHeader();

    const TIntegrityReport report = CheckIndexFileIntegrity(*file_);
    const auto operations = [&] {
      for (std::int32_t id = 1; id <= 454; id += 37) {
        file_->SearchIndexKeys(0, PrimaryKey(id).data());
        file_->SearchIndexKeys(wide, makeWide(id));
      }
      for (std::int32_t id = 1000; id < 1010; ++id) {
        file_->AddIndexKey(0, PrimaryKey(id).data(), id);
        file_->AddIndexKey(wide, makeWide(id), id);
      }
      for (int slot : {0, wide}) {
        TIndexPosition position;
        int steps = 0;
        if (file_->GetFirstPosition(slot, position)) {
          // At most 2000 steps are taken, so a damaged sibling chain that loops cannot hang the
          // test.
          while (steps++ < 2000 && file_->StepPosition(slot, position, 1)) {
          }
        }
        file_->GetPositionByNumber(slot, 300, position);
      }
      file_->ReadTextIndexParams();
    };
    // An engine error is accepted only when the check has already reported problems. Any other
    // exception leaves the test and fails it.
    try {
      operations();
    } catch (const EEngineError& error) {
      EXPECT_FALSE(report.Ok()) << "unreported damage made an operation fail: " << error.what();
    }
    try {
      // Removes every fifth key that can still be found. Engine errors are swallowed here, so only
      // a crash or another exception type fails the round.
      for (std::int32_t id = 1; id <= 454; id += 5) {
        if (file_->SearchIndexKeys(0, PrimaryKey(id).data())) {
          file_->RemoveIndexKey(0, PrimaryKey(id).data());
        }
      }
    } catch (const EEngineError&) {
    }
  }
}

}  // namespace
}  // namespace horvane::engine
