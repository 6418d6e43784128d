// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Model-based randomized test of the cursor: thousands of random appends,
// edits and deletes through two cursors on one table, checked against a
// plain in-memory model and the full integrity check after every batch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/cursor/DataCursor.h"
#include "engine/public/EngineError.h"
#include "tests/engine/TableFixture.h"

namespace horvane::engine {
namespace {

using test::TLine;

// Uppercases each byte through unsigned char, so a negative char never reaches toupper.
// ExpectedOrder uses it to model the case-insensitive Employee index: "smith", "SMITH" and "Smith"
// all key as "SMITH".
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The test parameter seeds random_, so each instantiated seed replays exactly the same sequence of
// cursors, operations and lines.
class CursorModelTest : public ::testing::TestWithParam<unsigned> {
 protected:
  // Both cursors open on the same table. record_ is sized once from a_ and is then shared by every
  // read in Step, PickRecord and Verify.
  void SetUp() override {
    name_ = test::UniqueTableName("model");
    test::CreateTimeTable(name_);
    for (TDataCursor* cursor : {&a_, &b_}) {
      cursor->SetDatabaseName("Memory");
      cursor->SetTableName(name_);
      cursor->OpenCursor();
    }
    record_.resize(static_cast<std::size_t>(a_.GetRecordSize()));
  }
  void TearDown() override {
    a_.CloseCursor();
    b_.CloseCursor();
    test::DropMemoryTable(name_);
  }

  TLine RandomLine() {
    // Mixed cases, a blank and repeats give the Employee index ties to order. One line in five
    // gets an empty Stop.
    static const char* const kEmployees[] = {"",      "smith", "SMITH",  "Jones",      "ADAMS",
                                             "adams", "Zed",   "O'NEIL", "baker baker"};
    TLine line;
    line.Employee = kEmployees[random_() % std::size(kEmployees)];
    line.Start = std::to_string(random_() % 24) + ":00";
    line.Stop = random_() % 5 == 0 ? "" : std::to_string(random_() % 24) + ":30";
    line.ElapsedMs = static_cast<std::int32_t>(random_() % 86400000);
    return line;
  }

  // Puts `cursor` on a random record and answers its ID (0 when empty).
  std::int32_t PickRecord(TDataCursor& cursor) {
    const std::int32_t count = cursor.GetRecordCount();
    if (count == 0) return 0;
    // n lies in 1..count. With count 4 and a draw of 9 it is 9 % 4 + 1 = 2.
    const auto n = static_cast<std::int32_t>(random_() % static_cast<unsigned>(count)) + 1;
    EXPECT_TRUE(cursor.SetToRecordNumber(n));
    EXPECT_EQ(cursor.GetRecordNumber(), n);
    EXPECT_EQ(cursor.GetCurrentRecord(record_.data()), 0);
    return TDataCursor::GetRecordID(record_.data());
  }

  void Step() {
    // Each step picks a cursor and, one time in three, flips its index between none and Employee.
    // A draw of 0–4 appends (an empty model forces this, since edit and delete need a record), 5–7
    // edits and 8–9 deletes.
    TDataCursor& cursor = random_() % 2 == 0 ? a_ : b_;
    if (random_() % 3 == 0) cursor.SetIndexName(cursor.GetIndexName().empty() ? "Employee" : "");
    const unsigned op = random_() % 10;
    if (op < 5 || model_.empty()) {
      const TLine line = RandomLine();
      const std::int32_t id = test::AppendLine(cursor, line);
      // IDs must rise by one per append across both cursors and never come back after deletes, so
      // lastId_ holds the last one handed out.
      ASSERT_EQ(id, ++lastId_);
      model_[id] = line;
      ASSERT_EQ(cursor.GetCurrentRecord(record_.data()), 0);
      ASSERT_EQ(TDataCursor::GetRecordID(record_.data()), id) << "stands on the new record";
    } else if (op < 8) {
      const std::int32_t id = PickRecord(cursor);
      // The true argument takes the edit lock; ModifyRecord writes the changed copy back and
      // releases it.
      ASSERT_EQ(cursor.GetCurrentRecord(record_.data(), true), 0);
      const TLine line = RandomLine();
      test::PutLine(cursor, record_.data(), line);
      cursor.ModifyRecord(record_.data());
      model_[id] = line;
      ASSERT_EQ(cursor.GetCurrentRecord(record_.data()), 0);
      ASSERT_EQ(TDataCursor::GetRecordID(record_.data()), id) << "stays on the edited record";
    } else {
      const std::int32_t id = PickRecord(cursor);
      // The successor is taken from the model before the delete, in the cursor's current index
      // order. A value of 0 means the deleted record was last, and the cursor must then be at Eof.
      std::vector<std::int32_t> order = ExpectedOrder(cursor.GetIndexName());
      const auto at = std::find(order.begin(), order.end(), id);
      const std::int32_t successor = at + 1 == order.end() ? 0 : *(at + 1);
      cursor.DeleteRecord();
      model_.erase(id);
      if (successor == 0) {
        ASSERT_TRUE(cursor.Eof());
      } else {
        ASSERT_EQ(cursor.GetCurrentRecord(record_.data()), 0);
        ASSERT_EQ(TDataCursor::GetRecordID(record_.data()), successor);
      }
    }
  }

  std::vector<std::int32_t> ExpectedOrder(const std::string& indexName) const {
    std::vector<std::pair<std::string, std::int32_t>> keys;
    for (const auto& [id, line] : model_) {
      // Any non-empty index name is modelled as Employee. With no index, every key is "", so the
      // pairs sort by ID alone. Otherwise ties on the uppercased name fall back to ID: "smith"(1),
      // "ADAMS"(2), "SMITH"(3) give 2, 1, 3.
      keys.emplace_back(indexName.empty() ? std::string() : Upper(line.Employee), id);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::int32_t> ids;
    for (const auto& key : keys) ids.push_back(key.second);
    return ids;
  }

  void Verify() {
    // The integrity check runs once through a_. The later ID-ordered walk leaves a_ with no index
    // set for the next batch.
    ASSERT_EQ(test::TableProblems(a_), "");
    for (TDataCursor* cursor : {&a_, &b_}) {
      ASSERT_EQ(cursor->GetRecordCount(), static_cast<std::int32_t>(model_.size()));
      const std::string index = cursor->GetIndexName();
      ASSERT_EQ(test::IdsInOrder(*cursor), ExpectedOrder(index));
    }
    a_.SetIndexName("");
    a_.SetToBegin();
    for (const auto& [id, line] : model_) {
      ASSERT_EQ(a_.GetNextRecord(record_.data()), 0);
      ASSERT_EQ(TDataCursor::GetRecordID(record_.data()), id);
      const TLine stored = test::GetLine(a_, record_.data());
      ASSERT_EQ(stored.Employee, line.Employee);
      ASSERT_EQ(stored.Start, line.Start);
      ASSERT_EQ(stored.Stop, line.Stop);
      ASSERT_EQ(stored.ElapsedMs, line.ElapsedMs);
    }
    // Reaching the end right after the last model entry shows the table holds no record the model
    // lacks.
    ASSERT_EQ(a_.GetNextRecord(record_.data()), kEndOfTable);
  }

  std::string name_;
  TDataCursor a_;
  TDataCursor b_;
  std::vector<std::uint8_t> record_;
  // This member initializer runs before SetUp, so the generator is seeded before any step.
  std::mt19937 random_{GetParam()};
  // std::map keeps IDs ascending, which matches the no-index order that Verify walks.
  std::map<std::int32_t, TLine> model_;
  std::int32_t lastId_ = 0;
};

TEST_P(CursorModelTest, RandomChangesThroughTwoCursorsMatchTheModel) {
  constexpr int kBatches = 12;
  constexpr int kStepsPerBatch = 250;
  // 12 batches of 250 steps make 3000 operations. ASSERT_NO_FATAL_FAILURE stops at the first
  // failed assertion inside Step or Verify and reports where it happened.
  for (int batch = 0; batch < kBatches; ++batch) {
    for (int i = 0; i < kStepsPerBatch; ++i) {
      ASSERT_NO_FATAL_FAILURE(Step()) << "batch " << batch << " step " << i;
    }
    ASSERT_NO_FATAL_FAILURE(Verify()) << "after batch " << batch;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CursorModelTest, ::testing::Values(1u, 20261213u, 777u));

}  // namespace
}  // namespace horvane::engine
