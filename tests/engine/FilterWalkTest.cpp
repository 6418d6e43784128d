// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Walks of a filtered cursor that let few records pass go straight from one
// passing entry to the next instead of stepping over every entry between.
// Each case runs the same script on two identical tables: one cursor may
// take the short way, the other's filter hides its generation and so makes
// it step over every entry. Every answer must be the same on both sides.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/cursor/DataCursor.h"
#include "engine/filter/CursorFilters.h"
#include "engine/public/EngineError.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/FileHandler.h"
#include "tests/engine/TableFixture.h"

namespace horvane::engine {
namespace {

using test::TLine;

// Passes every question on to the cursor's filter set and counts how often
// the cursor asked whether an entry passes.
class TWatchedFilter final : public TCursorRecordFilter {
 public:
  TWatchedFilter(TCursorFilters& inner, bool showGeneration)
      : inner_(inner), showGeneration_(showGeneration) {}

  bool Active() const override { return inner_.Active(); }
  bool Passes(std::int32_t recordNumber) const override {
    ++asked;
    return inner_.Passes(recordNumber);
  }
  std::int32_t PassingCount() const override { return inner_.PassingCount(); }
  void Rebuild(TDataCursor& cursor) override { inner_.Rebuild(cursor); }
  void RecordChanged(TDataCursor& cursor, std::int32_t recordNumber,
                     const std::uint8_t* record) override {
    inner_.RecordChanged(cursor, recordNumber, record);
  }
  void RecordDeleted(TDataCursor& cursor, std::int32_t recordNumber) override {
    inner_.RecordDeleted(cursor, recordNumber);
  }
  std::uint64_t PassingGeneration() const override {
    return showGeneration_ ? inner_.PassingGeneration() : 0;
  }
  void ListPassing(std::vector<std::int32_t>& out) const override { inner_.ListPassing(out); }

  mutable std::int64_t asked = 0;

 private:
  TCursorFilters& inner_;
  bool showGeneration_;
};

constexpr int kLines = 6000;

struct TCase {
  const char* Text;
  bool CaseInsensitive;
  std::set<int> RareLines;  // lines of employee "RARE", stopping at 23:59
  bool Short;               // whether the short way is taken at all
};

TLine LineOf(int line, bool rare) {
  static const char* const kOthers[] = {"smith", "JONES", "adams", "Baker"};
  TLine made;
  made.Employee = rare ? "RARE" : kOthers[line % 4];
  made.Start = std::to_string(line % 24) + ":00";
  made.Stop = rare ? "23:59" : "17:00";
  made.ElapsedMs = line * 1000;
  return made;
}

// One table with its filtered cursor and another cursor for changes.
class TSide {
 public:
  TSide(const TCase& c, bool showGeneration) : name_(test::UniqueTableName("walk")) {
    test::CreateTimeTable(name_);
    for (TDataCursor* cursor : {&cursor_, &writer_}) {
      cursor->SetDatabaseName("Memory");
      cursor->SetTableName(name_);
      cursor->OpenCursor();
    }
    for (int line = 1; line <= kLines; ++line) {
      test::AppendLine(writer_, LineOf(line, c.RareLines.count(line) != 0));
    }
    record_.resize(static_cast<std::size_t>(cursor_.GetRecordSize()));
    InstallFilter(c, showGeneration);
  }
  ~TSide() {
    RemoveFilter();
    cursor_.CloseCursor();
    writer_.CloseCursor();
    test::DropMemoryTable(name_);
  }

  // Writes the stored bytes of `line`'s slot behind the indexes' back: as
  // `as` (the entries keep the old keys), or marked deleted. The table is
  // closed meanwhile, as a damaged file would be opened.
  void Damage(int line, const TLine* as) {
    std::vector<std::uint8_t> bytes(record_.size());
    writer_.SetIndexPos(kPrimaryIndexSlot);
    writer_.SetToRecordNumber(line);
    ASSERT_EQ(writer_.GetCurrentRecord(bytes.data()), 0);
    ASSERT_EQ(writer_.GetPhysicalRecordNumber(), line);
    if (as != nullptr) {
      test::PutLine(writer_, bytes.data(), *as);
    } else {
      bytes[0] = 1;
    }
    RemoveFilter();
    cursor_.CloseCursor();
    writer_.CloseCursor();
    TFileHandler file(GetTableFileNames(name_).Data, true);
    file.OpenFile();
    const int fields = 5;
    file.WriteAt(kDataHeaderSize + 768 * fields + std::int64_t{line - 1} * bytes.size(),
                 bytes.data(), static_cast<std::int64_t>(bytes.size()));
    file.CloseFile();
    cursor_.OpenCursor();
    writer_.OpenCursor();
  }
  void InstallFilter(const TCase& c, bool showGeneration) {
    filters_ = std::make_unique<TCursorFilters>(cursor_);
    filters_->ActivateFilter(filters_->AddFilter(c.Text, c.CaseInsensitive, false));
    watched_ = std::make_unique<TWatchedFilter>(*filters_, showGeneration);
    cursor_.SetRecordFilter(watched_.get());
  }

  TDataCursor& Cursor() { return cursor_; }
  std::int64_t Asked() const { return watched_->asked; }

  // Runs script step `op` (with its random `arg`) and describes what the
  // cursor answered and where it stands afterwards.
  std::string Run(unsigned op, unsigned arg) {
    std::string out;
    try {
      out = Act(op, arg);
    } catch (const EEngineError& error) {
      out = "error " + std::to_string(error.Code());
    }
    return out + " | " + Where();
  }

  // Record IDs visited from the first to the last and back (stopping at
  // twice the table's size should a walk go round in circles).
  std::vector<std::int32_t> WalkBothWays() {
    std::vector<std::int32_t> ids;
    cursor_.SetToBegin();
    while (ids.size() < 2 * kLines && cursor_.GetNextRecord(record_.data()) == 0) {
      ids.push_back(TDataCursor::GetRecordID(record_.data()));
    }
    cursor_.SetToEnd();
    while (ids.size() < 4 * kLines && cursor_.GetPriorRecord(record_.data()) == 0) {
      ids.push_back(-TDataCursor::GetRecordID(record_.data()));
    }
    return ids;
  }

 private:
  std::string Status(int status) {
    return std::to_string(status) + ":" +
           std::to_string(status == 0 ? TDataCursor::GetRecordID(record_.data()) : 0);
  }

  std::string Act(unsigned op, unsigned arg) {
    switch (op) {
      case 0:
        cursor_.SetToBegin();
        return Status(cursor_.GetNextRecord(record_.data()));
      case 1:
        cursor_.SetToEnd();
        return Status(cursor_.GetPriorRecord(record_.data()));
      case 2:
      case 3: {
        std::string out;
        for (unsigned i = 0; i <= arg % 3; ++i) {
          out += Status(op == 2 ? cursor_.GetNextRecord(record_.data())
                                : cursor_.GetPriorRecord(record_.data())) +
                 " ";
        }
        return out;
      }
      case 4: {
        const auto count = static_cast<unsigned>(cursor_.GetRecordCount());
        return std::to_string(
            cursor_.SetToRecordNumber(static_cast<std::int32_t>(arg % (count + 3))));
      }
      case 5: {
        // A bookmark of any record of the table, passing or not.
        const auto count = static_cast<unsigned>(writer_.GetRecordCount());
        if (count == 0) return "empty";
        writer_.SetToRecordNumber(static_cast<std::int32_t>(arg % count) + 1);
        return std::to_string(cursor_.SetToBookmark(writer_.GetBookmark()));
      }
      case 6: {
        const char* const kIndexes[] = {"", "Employee"};
        if (arg % 5 == 0) {
          cursor_.SetIndexPos(kNoIndexSlot);
          writer_.SetIndexPos(kNoIndexSlot);
          return "physical";
        }
        cursor_.SetIndexName(kIndexes[arg % 2]);
        writer_.SetIndexName(kIndexes[arg % 2]);
        return kIndexes[arg % 2];
      }
      case 7:
        return std::to_string(test::AppendLine(arg % 2 == 0 ? writer_ : cursor_,
                                               LineOf(static_cast<int>(arg % 9000), arg % 4 < 2)));
      case 8:
      case 9: {
        // The other cursor (even arg) or the filtered one changes a record.
        TDataCursor& by = arg % 2 == 0 ? writer_ : cursor_;
        if (&by == &writer_) {
          const auto count = static_cast<unsigned>(writer_.GetRecordCount());
          if (count == 0) return "empty";
          writer_.SetToRecordNumber(static_cast<std::int32_t>(arg % count) + 1);
        }
        std::vector<std::uint8_t> record(record_.size());
        const int status = by.GetCurrentRecord(record.data(), true);
        if (status != 0) return "no record " + std::to_string(status);
        if (op == 9) {
          by.DeleteRecord();
          return "deleted";
        }
        // A record may move in the "Employee" order and still pass, or not.
        const char* const kEmployees[] = {"RARE", "adams", "Zed", "aaron"};
        test::PutString(by, record.data(), test::kEmployeeField, kEmployees[arg / 2 % 4]);
        test::PutString(by, record.data(), test::kStopField, arg / 8 % 2 == 0 ? "23:59" : "17:00");
        by.ModifyRecord(record.data());
        return "modified";
      }
      default:
        cursor_.Refresh();
        return "refreshed";
    }
  }

  std::string Where() {
    std::string out = std::to_string(cursor_.Bof()) + std::to_string(cursor_.Eof()) + " #" +
                      std::to_string(cursor_.GetRecordNumber()) + "/" +
                      std::to_string(cursor_.GetRecordCount()) + " @" +
                      std::to_string(cursor_.GetPhysicalRecordNumber()) + " key";
    for (std::uint8_t byte : cursor_.GetBookmark()) out += " " + std::to_string(byte);
    out += " current " + Status(cursor_.GetCurrentRecord(record_.data()));
    return out;
  }

  void RemoveFilter() {
    cursor_.SetRecordFilter(nullptr);
    watched_.reset();
    filters_.reset();
  }

  std::string name_;
  TDataCursor cursor_;
  TDataCursor writer_;
  std::unique_ptr<TCursorFilters> filters_;
  std::unique_ptr<TWatchedFilter> watched_;
  std::vector<std::uint8_t> record_;
};

const TCase kCases[] = {
    {"[Employee ID] = 'RARE'", false, {900, 2500, 2501, 4000}, true},
    {"[Employee ID] = 'RARE'", false, {1, 3000, 6000}, true},
    {"[Employee ID] = 'rare'", true, {10, 5000}, true},
    // Evaluated by reading every record: no index on the stop time.
    {"[Stop Time] = '23:59'", false, {700, 701, 3300}, true},
    {"[Employee ID] = 'NOBODY'", false, {}, true},
    // Most records pass: stepping is cheaper, and the list is not made.
    {"[Employee ID] <> 'RARE'", false, {900}, false},
};

TEST(FilterWalkTest, WalksVisitOnlyPassingEntriesAndFindWhatTheFullWalkFinds) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Text);
    TSide listed(c, true);
    TSide stepped(c, false);
    for (const int index : {kPrimaryIndexSlot, 1, kNoIndexSlot}) {
      listed.Cursor().SetIndexPos(index);
      stepped.Cursor().SetIndexPos(index);
      const std::int64_t listedBefore = listed.Asked();
      const std::int64_t steppedBefore = stepped.Asked();
      const std::vector<std::int32_t> ids = stepped.WalkBothWays();
      EXPECT_EQ(listed.WalkBothWays(), ids) << index;
      const std::size_t passing = c.Short ? c.RareLines.size() : kLines - c.RareLines.size();
      EXPECT_EQ(ids.size(), 2 * passing) << index;
      const std::int64_t listedAsked = listed.Asked() - listedBefore;
      const std::int64_t steppedAsked = stepped.Asked() - steppedBefore;
      if (c.Short) {
        EXPECT_LT(listedAsked * 4, steppedAsked) << index;
      } else {
        EXPECT_EQ(listedAsked, steppedAsked) << index;
      }
    }
  }
}

TEST(FilterWalkTest, EveryAnswerMatchesTheFullWalkWhileTheTableChanges) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Text);
    TSide listed(c, true);
    TSide stepped(c, false);
    std::mt19937 random(static_cast<unsigned>(c.RareLines.size()) * 7919u + 17u);
    for (int step = 0; step < 400; ++step) {
      // Mostly navigation, so that the list is used between changes.
      const unsigned draw = random() % 24;
      const unsigned op = draw < 14 ? draw % 6 : (draw < 16 ? 6 : (draw < 23 ? 7 + draw % 3 : 10));
      const unsigned arg = random();
      const std::string expected = stepped.Run(op, arg);
      ASSERT_EQ(listed.Run(op, arg), expected) << "step " << step << " op " << op;
    }
    EXPECT_EQ(test::TableProblems(listed.Cursor()), "");
  }
}

// Records whose stored bytes disagree with their index entries: the short
// way notices and leaves it to the walk, which meets the damage as before.
TEST(FilterWalkTest, DamagedRecordsGiveTheAnswersOrErrorsOfTheFullWalk) {
  const TCase c{"[Stop Time] = '23:59'", false, {700, 701, 2000, 3300}, true};
  TSide listed(c, true);
  TSide stepped(c, false);
  TLine moved = LineOf(701, true);
  moved.Employee = "ZZZ";  // still passes, but its "Employee" entry says RARE
  for (TSide* side : {&listed, &stepped}) {
    side->Damage(701, &moved);
    side->Damage(2000, nullptr);  // passes no more, every index still lists it
    side->Damage(1500, nullptr);
    side->InstallFilter(c, side == &listed);
  }
  std::mt19937 random(3);
  for (int step = 0; step < 300; ++step) {
    const unsigned op = step % 50 == 0 ? 6 : random() % 6;
    const unsigned arg = random();
    const std::string expected = stepped.Run(op, arg);
    ASSERT_EQ(listed.Run(op, arg), expected) << "step " << step << " op " << op;
  }
  EXPECT_NE(test::TableProblems(listed.Cursor()), "");
}

}  // namespace
}  // namespace horvane::engine
