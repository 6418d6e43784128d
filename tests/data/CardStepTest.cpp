// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Undo steps of the cards: each kind of change undone and done again
// restores exactly the lines, the card, the totals and the employee list;
// a step holds only its own lines; a step that cannot apply changes
// nothing.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "DataFixture.h"
#include "data/CardEntry.h"
#include "data/CardStep.h"
#include "data/DocumentCommands.h"
#include "data/KeptLines.h"

namespace horvane::testing {
namespace {

constexpr double kMinute = 1.0 / 1440;

// Everything a step must put back.
struct TCards {
  std::vector<TLine> Lines;
  std::string Employee;
  std::string Filter;
  double CardTotal = 0;
  double BatchTotal = 0;
  std::vector<std::string> Employees;
  bool operator==(const TCards&) const = default;
};

void PrintTo(const TCards& cards, std::ostream* os) {
  *os << cards.Lines.size() << " lines";
  for (const TLine& line : cards.Lines) {
    *os << " [" << line.RecordNumber << " '" << line.Employee << "' " << line.Start << "-"
        << line.Stop << " " << line.ElapsedMs << "]";
  }
  *os << " employee '" << cards.Employee << "' filter '" << cards.Filter << "' card "
      << cards.CardTotal << " batch " << cards.BatchTotal << " list " << cards.Employees.size();
}

class CardStepTest : public TDataFixture {
 protected:
  void SetUp() override {
    TDataFixture::SetUp();
    for (const char* id : {"ANN", "BOB"}) state_.AddEmployee(id);
    AddLine("ANN", "08:00", "09:00", 60 * kMinute);
    AddLine("BOB", "09:00", "09:30", 30 * kMinute);
    AddLine("ANN", "10:00", "10:15", 15 * kMinute);
    AddLine("", "11:00", "11:05", 5 * kMinute);
    AddLine("ANN", "13:00", "13:45", 45 * kMinute);
    ShowCard(dm_, state_, "ANN");
    state_.BatchTotal = 155 * kMinute;
  }

  TCards Take() {
    return {Lines(),          state_.CurrentEmployee, dm_.TimeTrx.Filter(),
            state_.CardTotal, state_.BatchTotal,      state_.EmployeeList()};
  }

  // Bookmarks of the card's lines at these positions of TimeTrx (1-based).
  std::vector<engine::TBookmark> Marks(std::initializer_list<std::int32_t> positions) {
    std::vector<engine::TBookmark> marks;
    for (const std::int32_t position : positions) {
      dm_.TimeTrx.SetRecNo(position);
      marks.push_back(dm_.TimeTrx.GetBookmark());
    }
    return marks;
  }

  TCardStep Post(const std::string& start, const std::string& stop, bool edit) {
    return PostLineStep(dm_, state_, start, stop, TimeSettingsOf(settingsInForce_), edit);
  }
};

// Every kind of step, one after the other, then all undone and all done
// again: at each stage the cards are exactly what they were.
TEST_F(CardStepTest, EveryKindOfStepUndoesAndRedoesExactly) {
  using TMake = std::function<TCardStep()>;
  const std::vector<std::pair<std::string, TMake>> makes = {
      {"Post Line", [&] { return Post("14:00", "15:30", false); }},
      {"Edit Line",
       [&] {
         dm_.TimeTrx.SetRecNo(2);
         return Post("10:00", "11:00", true);
       }},
      {"Delete 3 Lines",
       [&] {
         auto marks = Marks({1, 3, 4});
         return DeleteLinesStep(dm_, state_, marks);
       }},
      {"Delete Line",
       [&] {
         auto marks = Marks({1});
         return DeleteLinesStep(dm_, state_, marks);
       }},
      {"Clear",
       [&] {
         TCardStep step = BeginRenewStep(dm_, state_, "Clear", false);
         ClearLines(dm_, state_);
         state_.BatchTotal = 0;
         FinishRenewStep(step, dm_, state_);
         return step;
       }},
      {"Post Line", [&] { return Post("07:00", "07:20", false); }},
      {"New",
       [&] {
         TCardStep step = BeginRenewStep(dm_, state_, "New", true);
         // No unsaved work to ask about; No to keeping the employee list.
         dm_.Modified = false;
         prompt_.boxAnswers = {TMsgResult::No};
         EXPECT_EQ(NewCommand(context_), TNewResult::ClearedEmployees);
         FinishRenewStep(step, dm_, state_);
         return step;
       }},
  };
  // Before and after each step; going to another card is no step.
  std::vector<TCards> before;
  std::vector<TCards> after;
  std::vector<TCardStep> steps;
  for (const auto& [what, make] : makes) {
    if (what == "Delete Line") ShowCard(dm_, state_, "BOB");
    before.push_back(Take());
    steps.push_back(make());
    after.push_back(Take());
    ASSERT_NE(before.back(), after.back()) << what << " changed nothing";
    EXPECT_EQ(steps.back().Name, what);
  }
  for (std::size_t i = steps.size(); i-- > 0;) {
    UndoCardStep(dm_, state_, steps[i], true);
    EXPECT_EQ(Take(), before[i]) << "undo of " << makes[i].first;
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    RedoCardStep(dm_, state_, steps[i], true);
    EXPECT_EQ(Take(), after[i]) << "redo of " << makes[i].first;
  }
}

TEST_F(CardStepTest, AfterUndoingClearNewLinesGetNumbersOfTheirOwn) {
  TCardStep clear = BeginRenewStep(dm_, state_, "Clear", false);
  ClearLines(dm_, state_);
  FinishRenewStep(clear, dm_, state_);
  UndoCardStep(dm_, state_, clear, true);
  const TCardStep post = Post("16:00", "16:30", false);
  std::vector<std::int32_t> numbers;
  for (const TLine& line : Lines()) numbers.push_back(line.RecordNumber);
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(CardStepTest, ModifiedFollowsTheCallerAndWatchersSeeTheChange) {
  TCardStep post = Post("14:00", "15:00", false);
  for (const bool modified : {false, true}) {
    const std::uint64_t changes = dm_.Changes;
    UndoCardStep(dm_, state_, post, modified);
    EXPECT_EQ(dm_.Modified, modified);
    EXPECT_GT(dm_.Changes, changes);
    RedoCardStep(dm_, state_, post, !modified);
    EXPECT_EQ(dm_.Modified, !modified);
  }
}

TEST_F(CardStepTest, AStepWhoseLineIsGoneChangesNothing) {
  auto marks = Marks({1, 2});
  TCardStep deleted = DeleteLinesStep(dm_, state_, marks);
  TCardStep post = Post("14:00", "15:00", false);
  // Undone out of turn: the posted line is still there, and undoing the
  // delete first would put back lines beside it; undoing the post twice
  // finds its line gone the second time.
  UndoCardStep(dm_, state_, post, true);
  const TCards before = Take();
  EXPECT_THROW(UndoCardStep(dm_, state_, post, true), std::runtime_error);
  EXPECT_EQ(Take(), before);
  UndoCardStep(dm_, state_, deleted, false);
  EXPECT_EQ(Lines().size(), 5u);
}

TEST(KeptLinesTest, LinesComeBackAsAddedAndCostTheirBytes) {
  const std::vector<TTimeLine> lines = {
      {1, "", "8", "9", 3'600'000},
      {70'000, std::string(25, 'Z'), "12:00 AM", "11:59 PM", 86'399'999},
      {3, "J\xC9R\xD4ME", "08:00", "08:00", 0},  // Windows-1252 bytes
  };
  TKeptLines kept;
  std::size_t textBytes = 0;
  for (const TTimeLine& line : lines) {
    kept.Add(line);
    textBytes += line.Employee.size() + line.Start.size() + line.Stop.size();
  }
  kept.Shrink();
  std::vector<TTimeLine> back;
  kept.ForEach([&back](const TTimeLine& line) { back.push_back(line); });
  EXPECT_EQ(back, lines);
  // Record number, elapsed time and three length bytes a line, beside its
  // texts: never the room of three strings.
  EXPECT_LE(kept.Bytes(), textBytes + lines.size() * 11 + 16);

  TTimeLine tooLong{4, std::string(256, 'A'), "", "", 0};
  EXPECT_THROW(kept.Add(tooLong), std::length_error);
  EXPECT_EQ(kept.Count(), lines.size());
}

}  // namespace
}  // namespace horvane::testing
