// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Model-based randomized test of the table component, checked after every
// single step: two datasets on one time table take random appends, edits
// (the employee ID too, which moves a line in the "Employee" order),
// deletes, cancels, navigation in both orders, filter switches and table
// image round trips, while a plain map of record ID to line says what the
// table must hold. After each step the full integrity check runs and both
// datasets must show exactly the model's lines, so a structural fault is
// caught at the step that made it, not hundreds of steps later.
//
// A failure names the seed and the step; the steps before it replay
// exactly from the seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/cursor/BlobIntegrity.h"
#include "engine/cursor/DataCursor.h"
#include "engine/public/BlobStream.h"
#include "engine/public/EngineTable.h"
#include "engine/public/Stream.h"
#include "engine/storage/IndexIntegrity.h"
#include "tests/engine/TableFixture.h"

namespace horvane::engine {
namespace {

constexpr double kMsPerDay = 86400000.0;

struct TModelLine {
  std::string Employee;  // as stored: cut to 25, trailing blanks gone
  std::string Start;
  std::string Stop;
  std::int32_t ElapsedMs = 0;
  std::string Note;  // the "Note" blob; only in tables that have one

  bool operator==(const TModelLine&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TModelLine& line) {
  return os << "{'" << line.Employee << "', " << line.Start << ", " << line.Stop << ", "
            << line.ElapsedMs << " ms, note of " << line.Note.size() << " bytes}";
}

using TModel = std::map<std::int32_t, TModelLine>;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// What a 25-character string field keeps of a typed ID.
std::string Stored(std::string id) {
  if (id.size() > 25) id.resize(25);
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

// IDs as an operator might type them: blanks before, inside and after,
// quotes, mixed case, a final "*", one too long for the field.
const char* const kTypedIds[] = {
    "",   "ANN",    "ann",       "Ann ",   "ANNE",
    "A",  "A*",     "O'NEIL",    "o'neil", "X'",
    "'Q", "  LEAD", "MC DONALD", "zed",    "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"};

// Constants the filters compare with: stored IDs, other cases, prefixes
// with "*", and an ID nobody has.
const char* const kFilterIds[] = {"",       "ANN", "ann",    "A*",  "AN*",
                                  "O'NEIL", "X'",  "  LEAD", "ZED", "ABCDEFGHIJKLMNOPQRSTUVWXY",
                                  "NOBODY"};

struct TFilterModel {
  bool On = false;
  std::string Id;
  TFilterOptions Options = 0;

  // Equality of the field with the constant as the filter layer reads it:
  // case-sensitive unless asked, a final "*" a prefix unless forbidden,
  // an empty text the null constant, which only a blank field equals.
  bool Passes(const std::string& stored) const {
    if (!On) return true;
    if (Id.empty() || stored.empty()) return Id.empty() && stored.empty();
    const bool caseless = (Options & foCaseInsensitive) != 0;
    const std::string field = caseless ? Upper(stored) : stored;
    std::string constant = caseless ? Upper(Id) : Id;
    if ((Options & foNoPartialCompare) == 0 && constant.size() > 1 && constant.back() == '*') {
      constant.pop_back();
      return field.compare(0, constant.size(), constant) == 0;
    }
    return field == constant;
  }

  std::string Text() const {
    std::string text = "[Employee ID] = '";
    for (const char c : Id) {
      text += c;
      if (c == '\'') text += '\'';
    }
    return text + "'";
  }
};

struct TSnapshot {
  std::vector<std::uint8_t> Image;
  TModel Model;
  std::int32_t LastId = 0;
};

// The seed and whether the table carries a "Note" blob field.
using TParam = std::tuple<unsigned, bool>;

class TableModelStepTest : public ::testing::TestWithParam<TParam> {
 protected:
  void SetUp() override {
    seed_ = std::get<0>(GetParam());
    withNotes_ = std::get<1>(GetParam());
    random_.seed(seed_);
    name_ = test::UniqueTableName("steps");
    std::vector<test::TTestField> fields = {{"Record Number", ftAutoInc},
                                            {"Employee ID", ftString, 25},
                                            {"Start Time", ftString, 10},
                                            {"Stop Time", ftString, 10},
                                            {"Elapsed", ftTime}};
    if (withNotes_) fields.push_back({"Note", ftBlob});
    test::CreateMemoryTable(
        name_, fields,
        {{"", "Record Number", true, true}, {"Employee", "Employee ID", false, false, true}});
    for (TEngineTable* table : tables_) {
      table->SetDatabaseName("Memory");
      table->SetTableName(name_);
      table->Open();
    }
  }

  void TearDown() override {
    for (TEngineTable* table : tables_) table->Close();
    test::DropMemoryTable(name_);
  }

  unsigned Below(std::size_t n) { return static_cast<unsigned>(random_() % n); }
  bool Chance(unsigned percent) { return random_() % 100 < percent; }

  std::string RandomTime() {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u%s", Below(24), Below(60),
                  Chance(30) ? (Chance(50) ? "AM" : "PM") : "");
    return text;
  }

  std::string RandomNote() {
    if (!withNotes_ || Chance(30)) return "";
    // Longer than one blob block now and then, so that chains grow, shrink
    // and move.
    std::string note(Below(700) + 1, '\0');
    for (char& c : note) c = static_cast<char>('a' + Below(26));
    return note;
  }

  // --- reading a dataset --------------------------------------------------

  std::int32_t CurrentId(TEngineTable& table) {
    return table.FieldByName("Record Number").AsInteger();
  }

  TModelLine CurrentLine(TEngineTable& table) {
    TModelLine line;
    line.Employee = table.FieldByName("Employee ID").AsString();
    line.Start = table.FieldByName("Start Time").AsString();
    line.Stop = table.FieldByName("Stop Time").AsString();
    line.ElapsedMs = static_cast<std::int32_t>(
        std::llround(table.FieldByName("Elapsed").AsDateTime() * kMsPerDay));
    if (withNotes_) {
      TEngineBlobStream blob(table.FieldByName("Note"), bmRead);
      line.Note.assign(static_cast<std::size_t>(blob.GetBlobSize()), '\0');
      const std::int64_t read = blob.Read(line.Note.data(), blob.GetBlobSize());
      line.Note.resize(static_cast<std::size_t>(std::max<std::int64_t>(read, 0)));
    }
    return line;
  }

  void WriteLine(TEngineTable& table, const TModelLine& typed, bool employee, bool times,
                 bool note) {
    if (employee) table.FieldByName("Employee ID").SetAsString(typed.Employee);
    if (times) {
      table.FieldByName("Start Time").SetAsString(typed.Start);
      table.FieldByName("Stop Time").SetAsString(typed.Stop);
      table.FieldByName("Elapsed").SetAsDateTime(typed.ElapsedMs / kMsPerDay);
    }
    if (note && withNotes_) {
      TEngineBlobStream blob(table.FieldByName("Note"), bmWrite);
      if (!typed.Note.empty()) {
        blob.Write(typed.Note.data(), static_cast<std::int64_t>(typed.Note.size()));
      }
    }
  }

  // --- what the model says a dataset shows -------------------------------

  std::vector<std::int32_t> Expected(int which) const {
    const bool byEmployee = tables_[which]->IndexName() == "Employee";
    std::vector<std::pair<std::string, std::int32_t>> keys;
    for (const auto& [id, line] : model_) {
      if (!filters_[which].Passes(line.Employee)) continue;
      keys.emplace_back(byEmployee ? Upper(line.Employee) : std::string(), id);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::int32_t> ids;
    for (const auto& key : keys) ids.push_back(key.second);
    return ids;
  }

  // Puts dataset `which` on a random visible record through First and
  // MoveBy; answers its ID, or nothing when the view is empty.
  std::optional<std::int32_t> PickRecord(int which) {
    TEngineTable& table = *tables_[which];
    const std::vector<std::int32_t> visible = Expected(which);
    table.First();
    if (visible.empty()) {
      EXPECT_TRUE(table.IsEmpty());
      return std::nullopt;
    }
    const int k = static_cast<int>(Below(visible.size()));
    EXPECT_EQ(table.MoveBy(k), k);
    EXPECT_EQ(CurrentId(table), visible[static_cast<std::size_t>(k)]) << "MoveBy " << k;
    return CurrentId(table);
  }

  TModelLine RandomTyped() {
    TModelLine typed;
    typed.Employee = kTypedIds[Below(std::size(kTypedIds))];
    typed.Start = RandomTime();
    typed.Stop = Chance(10) ? "" : RandomTime();
    typed.ElapsedMs = static_cast<std::int32_t>(random_() % 86400000u);
    typed.Note = RandomNote();
    return typed;
  }

  // --- the steps -----------------------------------------------------------

  void Append(int which) {
    TEngineTable& table = *tables_[which];
    TModelLine typed = RandomTyped();
    table.Append();
    WriteLine(table, typed, true, true, true);
    if (Chance(8)) {
      table.Cancel();
      ASSERT_EQ(table.State(), dsBrowse);
      return;
    }
    table.Post();
    ASSERT_EQ(table.State(), dsBrowse);
    typed.Employee = Stored(typed.Employee);
    const std::int32_t id = ++lastId_;
    model_[id] = typed;
    if (filters_[which].Passes(typed.Employee)) {
      ASSERT_EQ(CurrentId(table), id) << "a posted line is the current record";
      ASSERT_EQ(CurrentLine(table), typed);
    }
  }

  void Edit(int which) {
    TEngineTable& table = *tables_[which];
    const std::optional<std::int32_t> picked = PickRecord(which);
    if (!picked) return;
    const std::int32_t id = *picked;
    TModelLine typed = RandomTyped();
    const bool employee = Chance(50);
    const bool times = Chance(60);
    const bool note = Chance(40);
    table.Edit();
    ASSERT_EQ(table.State(), dsEdit);
    WriteLine(table, typed, employee, times, note);
    if (Chance(8)) {
      table.Cancel();
      ASSERT_EQ(CurrentId(table), id) << "a cancelled edit goes back to its record";
      ASSERT_EQ(CurrentLine(table), model_[id]);
      return;
    }
    table.Post();
    TModelLine& line = model_[id];
    if (employee) line.Employee = Stored(typed.Employee);
    if (times) {
      line.Start = typed.Start;
      line.Stop = typed.Stop;
      line.ElapsedMs = typed.ElapsedMs;
    }
    if (note && withNotes_) line.Note = typed.Note;
    if (filters_[which].Passes(line.Employee)) {
      ASSERT_EQ(CurrentId(table), id) << "an edited line stays the current record";
      ASSERT_EQ(CurrentLine(table), line);
    }
  }

  void Delete(int which) {
    TEngineTable& table = *tables_[which];
    const std::optional<std::int32_t> picked = PickRecord(which);
    if (!picked) return;
    std::vector<std::int32_t> visible = Expected(which);
    const auto at = std::find(visible.begin(), visible.end(), *picked);
    const std::int32_t next = at + 1 == visible.end() ? 0 : *(at + 1);
    table.Delete();
    model_.erase(*picked);
    visible.erase(std::find(visible.begin(), visible.end(), *picked));
    if (visible.empty()) {
      ASSERT_TRUE(table.IsEmpty());
    } else {
      ASSERT_EQ(CurrentId(table), next != 0 ? next : visible.back())
          << "after a delete the dataset stands on the following line, or the last";
    }
  }

  void Navigate(int which) {
    TEngineTable& table = *tables_[which];
    const std::vector<std::int32_t> visible = Expected(which);
    const std::size_t n = visible.size();
    ASSERT_EQ(table.RecordCount(), static_cast<std::int32_t>(n));
    switch (Below(4)) {
      case 0: {  // forward from First, maybe past the end
        const std::size_t k = Below(n + 3);
        table.First();
        for (std::size_t i = 0; i < k; ++i) table.Next();
        if (n == 0) {
          ASSERT_TRUE(table.Bof() && table.Eof());
        } else {
          ASSERT_EQ(CurrentId(table), visible[std::min(k, n - 1)]) << k << " x Next";
          ASSERT_EQ(table.Eof(), k >= n);
        }
        break;
      }
      case 1: {  // backward from Last
        const std::size_t k = Below(n + 3);
        table.Last();
        for (std::size_t i = 0; i < k; ++i) table.Prior();
        if (n == 0) {
          ASSERT_TRUE(table.Bof() && table.Eof());
        } else {
          ASSERT_EQ(CurrentId(table), visible[n - 1 - std::min(k, n - 1)]) << k << " x Prior";
          ASSERT_EQ(table.Bof(), k >= n);
        }
        break;
      }
      case 2: {  // a bookmark survives moving elsewhere
        if (n == 0) break;
        const std::optional<std::int32_t> picked = PickRecord(which);
        TBookmark mark = table.GetBookmark();
        table.Last();
        table.GotoBookmark(mark);
        ASSERT_EQ(CurrentId(table), *picked) << "back at the bookmark";
        table.FreeBookmark(mark);
        break;
      }
      default: {  // record numbers, where every index entry is visible
        if (n == 0 || filters_[which].On) break;
        const auto recNo = static_cast<std::int32_t>(Below(n)) + 1;
        table.SetRecNo(recNo);
        ASSERT_EQ(table.RecNo(), recNo);
        ASSERT_EQ(CurrentId(table), visible[static_cast<std::size_t>(recNo - 1)]);
        break;
      }
    }
  }

  void SwitchIndex(int which) {
    TEngineTable& table = *tables_[which];
    table.SetIndexName(table.IndexName() == "Employee" ? "" : "Employee");
  }

  void SwitchFilter(int which) {
    TEngineTable& table = *tables_[which];
    TFilterModel& filter = filters_[which];
    if (filter.On && Chance(40)) {
      table.SetFiltered(false);
      filter.On = false;
      return;
    }
    filter.Id = kFilterIds[Below(std::size(kFilterIds))];
    filter.Options = static_cast<TFilterOptions>(Below(4));
    if (Chance(50)) table.SetFiltered(false);
    table.SetFilterOptions(filter.Options);
    table.SetFilter(filter.Text());
    table.SetFiltered(true);
    filter.On = true;
  }

  void Image(int which) {
    TEngineTable& table = *tables_[which];
    if (snapshots_.empty() || Chance(50)) {
      TMemoryStream stream;
      table.SaveToStream(stream);
      ASSERT_EQ(stream.Bytes().size() % 4096, 0u);
      snapshots_.push_back({stream.Bytes(), model_, lastId_});
      if (snapshots_.size() > 3) snapshots_.erase(snapshots_.begin());
      return;
    }
    // Back to an earlier state, or to the latest one; the other dataset
    // must notice that the whole table changed under it.
    const TSnapshot& snapshot = snapshots_[Below(snapshots_.size())];
    TMemoryStream source(snapshot.Image);
    table.LoadFromStream(source);
    model_ = snapshot.Model;
    lastId_ = snapshot.LastId;
    TMemoryStream again;
    table.SaveToStream(again);
    ASSERT_TRUE(again.Bytes() == snapshot.Image) << "an image loaded and saved comes back the same";
  }

  // Many lines at once: the table grows to several index pages and
  // shrinks back to one, so that splits, merges and a changing tree height
  // all happen.
  void Burst(int which) {
    if (!growing_ && filters_[which].On) {
      tables_[which]->SetFiltered(false);
      filters_[which].On = false;
    }
    const unsigned count = 30 + Below(80);
    for (unsigned i = 0; i < count; ++i) {
      if (growing_) {
        ASSERT_NO_FATAL_FAILURE(Append(which)) << "line " << i << " of the burst";
      } else {
        ASSERT_NO_FATAL_FAILURE(Delete(which)) << "line " << i << " of the burst";
      }
    }
  }

  void Step() {
    const int which = static_cast<int>(Below(2));
    if (growing_ && model_.size() > 400) growing_ = false;
    if (!growing_ && model_.size() < 20) growing_ = true;
    const unsigned op = Below(100);
    if (op < 5) {
      Burst(which);
    } else if (op < 25) {
      Append(which);
    } else if (op < 50) {
      Edit(which);
    } else if (op < 66) {
      Delete(which);
    } else if (op < 82) {
      Navigate(which);
    } else if (op < 87) {
      SwitchIndex(which);
    } else if (op < 95) {
      SwitchFilter(which);
    } else {
      Image(which);
    }
  }

  void CheckIntegrity() {
    TIntegrityReport report = tables_[0]->Cursor().CheckTableIntegrity();
    const TIntegrityReport blobs = CheckTableBlobIntegrity(tables_[0]->Cursor());
    report.Problems.insert(report.Problems.end(), blobs.Problems.begin(), blobs.Problems.end());
    ASSERT_TRUE(report.Ok()) << report.ToString();
  }

  void Verify() {
    ASSERT_NO_FATAL_FAILURE(CheckIntegrity());
    for (int which = 0; which < 2; ++which) {
      TEngineTable& table = *tables_[which];
      const std::vector<std::int32_t> expected = Expected(which);
      std::vector<std::int32_t> shown;
      for (table.First(); !table.Eof(); table.Next()) {
        shown.push_back(CurrentId(table));
        const auto line = model_.find(shown.back());
        ASSERT_NE(line, model_.end()) << "dataset " << which << " shows a line that is gone";
        ASSERT_EQ(CurrentLine(table), line->second)
            << "dataset " << which << " line " << shown.back();
        ASSERT_LE(shown.size(), model_.size()) << "dataset " << which << " runs in a circle";
      }
      ASSERT_EQ(shown, expected) << "dataset " << which << " in order '" << table.IndexName()
                                 << "' filtered " << filters_[which].On << " by "
                                 << filters_[which].Text();
      ASSERT_EQ(table.RecordCount(), static_cast<std::int32_t>(expected.size()));
    }
  }

  void Run(int steps) {
    for (int step = 1; step <= steps; ++step) {
      try {
        ASSERT_NO_FATAL_FAILURE(Step()) << "seed " << seed_ << " step " << step;
        ASSERT_NO_FATAL_FAILURE(Verify()) << "seed " << seed_ << " after step " << step;
      } catch (const std::exception& error) {
        FAIL() << "seed " << seed_ << " step " << step << ": " << error.what();
      }
    }
  }

  unsigned seed_ = 0;
  bool withNotes_ = false;
  std::mt19937 random_;
  std::string name_;
  TEngineTable a_;
  TEngineTable b_;
  TEngineTable* tables_[2] = {&a_, &b_};
  TFilterModel filters_[2];
  TModel model_;
  std::int32_t lastId_ = 0;
  std::vector<TSnapshot> snapshots_;
  bool growing_ = true;
};

TEST_P(TableModelStepTest, EveryStepLeavesASoundTableThatMatchesTheModel) {
  Run(400);
}

std::string CaseName(const ::testing::TestParamInfo<TParam>& param) {
  return "Seed" + std::to_string(std::get<0>(param.param)) +
         (std::get<1>(param.param) ? "WithNotes" : "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, TableModelStepTest,
                         ::testing::Combine(::testing::Values(1u, 20261213u), ::testing::Bool()),
                         CaseName);

}  // namespace
}  // namespace horvane::engine
