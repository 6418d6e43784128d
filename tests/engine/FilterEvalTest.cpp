// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which records a compiled filter lets through, over records written with
// the engine's own field encoding.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/filter/CursorFilters.h"
#include "engine/storage/FieldValue.h"
#include "tests/engine/FilterTestSupport.h"

namespace horvane::engine {
namespace {

using filter_test::TTestTable;

// One record per employee ID; "" is a line without an employee.
class EmployeeFilterTest : public ::testing::Test {
 protected:
  // Record numbers start at 1 and follow the order of kEmployees, so records_[i] always holds
  // kEmployees[i]. Field 2 carries the employee text. The empty entry is written like any other
  // value, yet the IS NULL cases expect it to read back as null.
  void SetUp() override {
    std::int32_t id = 1;
    for (const std::string& employee : kEmployees) {
      auto record = table_.NewRecord(id++);
      table_.PutText(record, 2, employee);
      records_.push_back(record);
    }
  }

  // Compiles the text once against the test table with the two option flags, then runs the program
  // over each raw record buffer and maps every match back to its employee string by index. The
  // result is a set, so two equal entries in kEmployees would collapse into one; the list
  // therefore holds none.
  std::set<std::string> Matching(const std::string& text, bool ci = false, bool np = false) {
    auto filter = CompileFilter(text, table_.Table(), ci, np);
    std::set<std::string> matched;
    for (std::size_t i = 0; i < records_.size(); ++i) {
      if (filter->Program.Matches(records_[i].data())) matched.insert(kEmployees[i]);
    }
    return matched;
  }

  // Order matters, because SetUp and Matching both pair entry i with record i+1. The list mixes
  // case (SMITH/smith), a longer value with the same prefix (SMITHSON), a literal asterisk (SMI*)
  // and an embedded quote (O'BRIEN), one for each rule the cases below exercise.
  const std::vector<std::string> kEmployees = {"SMITH", "",     "smith",  "SMITHSON",
                                               "O",     "SMI*", "O'BRIEN"};
  TTestTable table_;
  std::vector<std::vector<std::uint8_t>> records_;
};

// One filter text, the case-insensitive and no-partial-compare flags handed to CompileFilter, and
// the exact set of employee strings it must let through.
struct TEmployeeCase {
  const char* Text;
  bool CaseInsensitive;
  bool NoPartialCompare;
  std::set<std::string> Expected;
};

TEST_F(EmployeeFilterTest, SelectsExactlyTheStatedRecords) {
  const std::set<std::string> all(kEmployees.begin(), kEmployees.end());
  // Complement of a set within all, so cases written as "everything but" stay right if kEmployees
  // changes.
  auto allBut = [&](std::set<std::string> out) {
    std::set<std::string> rest;
    for (const auto& e : all) {
      if (!out.count(e)) rest.insert(e);
    }
    return rest;
  };
  // Some of the subtler rows. <> 'SMI*' negates the prefix test, so only "", smith, O and O'BRIEN
  // remain. 'O'BRIEN' ends the string after O, and the rest is ignored, so only O matches. BETWEEN
  // 'O' AND 'SMITH' is inclusive at both ends and ordered by bytes, which puts SMI* inside and
  // SMITHSON and smith outside. In the precedence row AND binds tighter than OR, so the SMITH
  // clause is false and only O is left.
  const TEmployeeCase cases[] = {
      // The program's own filters.
      {"[Employee ID] = ''", false, false, {""}},
      {"[Employee ID] <> ''", false, false, allBut({""})},
      {"[Employee ID] = 'SMITH'", false, false, {"SMITH"}},
      {"[Employee ID] <> 'SMITH'", false, false, allBut({"SMITH"})},
      // Case counts unless the filter ignores it.
      {"[Employee ID] = 'smith'", false, false, {"smith"}},
      {"[Employee ID] = 'smith'", true, false, {"SMITH", "smith"}},
      {"[Employee ID] = ''", true, false, {""}},
      // A trailing asterisk compares a prefix unless partial comparison is off.
      {"[Employee ID] = 'SMI*'", false, false, {"SMITH", "SMITHSON", "SMI*"}},
      {"[Employee ID] = 'SMI*'", false, true, {"SMI*"}},
      {"[Employee ID] = 'smi*'", true, false, {"SMITH", "smith", "SMITHSON", "SMI*"}},
      {"[Employee ID] <> 'SMI*'", false, false, {"", "smith", "O", "O'BRIEN"}},
      // Trailing blanks of a constant count.
      {"[Employee ID] = 'SMITH '", false, false, {}},
      // A doubled quote is one quote; text after a complete expression is ignored.
      {"[Employee ID] = 'O''BRIEN'", false, false, {"O'BRIEN"}},
      {"[Employee ID] = 'O'BRIEN'", false, false, {"O"}},
      {"[Employee ID] = 'SMITH' garbage ( ' [", false, false, {"SMITH"}},
      // Other spellings of the same comparison.
      {"'SMITH' = [Employee ID]", false, false, {"SMITH"}},
      {"[employee id] = \"SMITH\"", false, false, {"SMITH"}},
      {"TimeTrx.[Employee ID] = 'SMITH'", false, false, {"SMITH"}},
      {"/* one */ [Employee ID] /* two */ = 'SMITH'", false, false, {"SMITH"}},
      {"[Employee ID] = 'SM' + 'ITH'", false, false, {"SMITH"}},
      {"[Employee ID] = #83 || 'MITH'", false, false, {"SMITH"}},
      // Ordering counts a null string as empty.
      {"[Employee ID] > 'O'", false, false, {"SMITH", "smith", "SMITHSON", "SMI*", "O'BRIEN"}},
      {"[Employee ID] < 'B'", false, false, {""}},
      {"'O' < [Employee ID]", false, false, {"SMITH", "smith", "SMITHSON", "SMI*", "O'BRIEN"}},
      // LIKE ignores case; a plain prefix pattern becomes a prefix comparison.
      {"[Employee ID] LIKE 's_ith'", false, false, {"SMITH", "smith"}},
      {"[Employee ID] LIKE '%s%n'", false, false, {"SMITHSON"}},
      {"[Employee ID] NOT LIKE 's_ith'", false, false, allBut({"SMITH", "smith"})},
      {"[Employee ID] LIKE 'SMI%'", false, false, {"SMITH", "SMITHSON", "SMI*"}},
      {"[Employee ID] LIKE 'smi%'", true, false, {"SMITH", "smith", "SMITHSON", "SMI*"}},
      {"[Employee ID] NOT LIKE 'SMI%'", false, false, {"", "smith", "O", "O'BRIEN"}},
      // Other predicates and functions.
      {"[Employee ID] IS NULL", false, false, {""}},
      {"[Employee ID] IS NOT NULL", false, false, allBut({""})},
      {"[Employee ID] IN ('O', 'SMITH', 'NOBODY')", false, false, {"O", "SMITH"}},
      {"[Employee ID] NOT IN ('O', 'SMITH')", false, false, allBut({"O", "SMITH"})},
      {"[Employee ID] BETWEEN 'O' AND 'SMITH'", false, false, {"O", "O'BRIEN", "SMI*", "SMITH"}},
      {"UPPER([Employee ID]) = 'SMITH'", false, false, {"SMITH", "smith"}},
      {"LOWER([Employee ID]) = 'smith'", false, false, {"SMITH", "smith"}},
      {"LENGTH([Employee ID]) = 1", false, false, {"O"}},
      {"TRIM('  SMITH ') = [Employee ID]", false, false, {"SMITH"}},
      {"COALESCE([Employee ID], 'NONE') = 'NONE'", false, false, {""}},
      // Boolean operators and precedence.
      {"[Employee ID] = 'O' OR [Employee ID] = 'SMITH' AND [Employee ID] <> 'SMITH'",
       false,
       false,
       {"O"}},
      {"([Employee ID] = 'O' OR [Employee ID] = 'SMITH') AND [Employee ID] <> 'SMITH'",
       false,
       false,
       {"O"}},
      {"NOT [Employee ID] = 'O' AND NOT [Employee ID] IS NULL", false, false, allBut({"O", ""})},
      {"1 = 1", false, false, all},
      {"1 = 2", false, false, {}},
  };
  // Every mismatch reports the text and both flags, because the same text appears under different
  // flags.
  for (const TEmployeeCase& c : cases) {
    EXPECT_EQ(Matching(c.Text, c.CaseInsensitive, c.NoPartialCompare), c.Expected)
        << c.Text << " ci=" << c.CaseInsensitive << " np=" << c.NoPartialCompare;
  }
}

// What the root node of the compiled program must look like after the compare rewrite.
struct TRewriteCase {
  const char* Text;
  bool CaseInsensitive;
  bool NoPartialCompare;
  TExpNodeClass NodeClass;
  TExpOperator Operator;
  bool CompareCaseInsensitive;
  int PartialLength;
};

TEST_F(EmployeeFilterTest, CompareRewriteRecordsFlagsAndPrefixLength) {
  // 'SMI*' becomes a compare node with a prefix length of 3, the characters before the asterisk;
  // with no-partial-compare the length drops to 0. A case-sensitive plain = stays binary, and a >
  // stays binary with the case flag unset even when ci is on. LIKE 'SMI%' turns into an equality
  // with prefix 3. 'S_I%' and 'S%I%' keep the LIKE because they hold another wildcard, and so does
  // a lone '%'.
  const TRewriteCase cases[] = {
      {"[Employee ID] = 'SMITH'", false, false, enBINARY, eoEQ, false, 0},
      {"[Employee ID] = 'SMITH'", true, false, enCOMPARE, eoEQ, true, 0},
      {"[Employee ID] <> 'SMITH'", true, false, enCOMPARE, eoNE, true, 0},
      {"[Employee ID] = 'SMI*'", false, false, enCOMPARE, eoEQ, false, 3},
      {"[Employee ID] = 'SMI*'", false, true, enCOMPARE, eoEQ, false, 0},
      {"[Employee ID] > 'SMI*'", true, false, enBINARY, eoGT, false, 0},
      {"[Employee ID] LIKE 'SMI%'", false, false, enCOMPARE, eoEQ, false, 3},
      {"[Employee ID] NOT LIKE 'SMI%'", true, false, enCOMPARE, eoNE, true, 3},
      {"[Employee ID] LIKE 'S_I%'", false, false, enEXTBINARY, eoLIKE, false, 0},
      {"[Employee ID] LIKE 'S%I%'", false, false, enEXTBINARY, eoLIKE, false, 0},
      {"[Employee ID] LIKE '%'", false, false, enEXTBINARY, eoLIKE, false, 0},
  };
  for (const TRewriteCase& c : cases) {
    // Only the root is inspected, so each text is a single comparison.
    auto filter = CompileFilter(c.Text, table_.Table(), c.CaseInsensitive, c.NoPartialCompare);
    const TFilterProgram& program = filter->Program;
    EXPECT_EQ(program.RootNodeClass(), c.NodeClass) << c.Text;
    EXPECT_EQ(program.RootOperator(), c.Operator) << c.Text;
    EXPECT_EQ(program.RootCaseInsensitive(), c.CompareCaseInsensitive) << c.Text;
    EXPECT_EQ(program.RootPartialLength(), c.PartialLength) << c.Text;
  }
}

// "1 + 2 = 3" reads no field, so the whole program folds to a constant. 'A' + 'B' can fold on its
// own, but the comparison still reads a field, so the program is not constant.
TEST_F(EmployeeFilterTest, ConstantSubexpressionsFoldOnce) {
  EXPECT_TRUE(CompileFilter("1 + 2 = 3", table_.Table(), false, false)->Program.IsConstant());
  EXPECT_FALSE(CompileFilter("[Employee ID] = 'A' + 'B'", table_.Table(), false, false)
                   ->Program.IsConstant());
}

// One record with a value in every typed field, one with every field null.
class TypedFilterTest : public ::testing::Test {
 protected:
  // full_ gets record number 1 and a value in fields 2 and 5 to 11. empty_ gets record number 2
  // and no field writes, so every typed field on it reads null. The case expectations tie the
  // field numbers to Elapsed, Count, Amount, Day, Stamp, Flag and Big in that order.
  void SetUp() override {
    full_ = table_.NewRecord(1);
    table_.PutText(full_, 2, "SMITH");
    // 8 × 3,600,000 + 30 × 60,000 = 30,600,000 milliseconds.
    table_.PutInt32(full_, 5, 30600000);  // 08:30
    table_.PutInt32(full_, 6, 5);
    table_.PutDouble(full_, 7, 2.5);
    table_.PutInt32(full_, 8, DayNumberOf(2008, 2, 29));
    // The same day scaled to milliseconds (86,400,000 per day), plus 3,600,000 for one hour, which
    // the timestamp case checks.
    table_.PutDouble(full_, 9, DayNumberOf(2008, 2, 29) * 86400000.0 + 3600000.0);
    table_.PutBoolean(full_, 10, true);
    // The value is above the 32-bit integer range, so Big exercises 64-bit comparison.
    table_.PutInt64(full_, 11, 5000000000LL);
    empty_ = table_.NewRecord(2);
  }

  TTestTable table_;
  std::vector<std::uint8_t> full_;
  std::vector<std::uint8_t> empty_;
};

// The expected result of one filter on the full record and on the empty one.
struct TTypedCase {
  const char* Text;
  bool Full;
  bool Empty;
};

TEST_F(TypedFilterTest, ComparesByTypeWithTheNullRules) {
  // [Amount] * 2 = [Count] gives 2.5 × 2 = 5 on the full record, and on the empty record both
  // sides are null and count as equal. [Count] NOT BETWEEN 1 AND 4 is true for 5 and also true for
  // null. [Flag] = FALSE is false on both records. [Count] / 0 yields null rather than an error.
  const TTypedCase cases[] = {
      {"[Count] = 5", true, false},
      {"[Count] <> 5", false, true},
      {"[Count] > 4", true, false},
      {"[Count] < 6", true, false},  // a null number has no order
      {"[Count] >= 4.5", true, false},
      {"[Count] = NULL", false, true},
      {"[Count] <> NULL", true, false},
      {"NULL = NULL", true, true},
      {"[Amount] = 2.5", true, false},
      {"[Amount] * 2 = [Count]", true, true},  // both sides null: equal
      {"[Count] / 2 = 2.5", true, false},
      {"[Count] / 0 IS NULL", true, true},
      {"-[Count] = -5", true, false},
      {"- -[Count] = +5", true, false},
      {"[Count] - 2 * 2 = 1", true, false},
      {"([Count] - 2) * 2 = 6", true, false},
      {"[Record Number] = 1", true, false},
      {"[Record Number] = 2", false, true},
      {"[Day] = '2008-02-29'", true, false},
      {"'2008-01-01' < [Day]", true, false},
      {"[Day] + 1 = '2008-03-01'", true, false},
      {"[Elapsed] = '08:30:00'", true, false},
      {"[Elapsed] BETWEEN '08:00' AND '09:00'", true, false},
      {"[Stamp] = '2008-02-29 01:00:00'", true, false},
      {"[Stamp] > [Day]", true, false},
      {"[Flag]", true, false},
      {"NOT [Flag]", false, true},
      {"[Flag] = TRUE", true, false},
      {"[Flag] = FALSE", false, false},
      {"[Big] = 5000000000", true, false},
      {"[Big] > 4999999999", true, false},
      {"[Count] BETWEEN 1 AND 5", true, false},
      {"[Count] NOT BETWEEN 1 AND 4", true, true},
      {"[Count] IN (1, 5, 7)", true, false},
      {"[Count] IS NOT NULL", true, false},
      {"[Notes] IS NULL", true, true},
      {"ABS(-[Count]) = 5", true, false},
      {"IFNULL([Count], 7) = 7", false, true},
      {"LENGTH([Employee ID]) = 5", true, false},
  };
  for (const TTypedCase& c : cases) {
    // No options here, so these cases cover type and null rules only.
    auto filter = CompileFilter(c.Text, table_.Table(), false, false);
    EXPECT_EQ(filter->Program.Matches(full_.data()), c.Full) << c.Text;
    EXPECT_EQ(filter->Program.Matches(empty_.data()), c.Empty) << c.Text;
  }
}

// The final case fails on its closing 'c', so the matcher must give up after trying every split of
// the repeated %, and the test only finishes if that search stays bounded.
TEST(FilterLikeTest, MatchesWildcardsIgnoringCaseAndAccents) {
  struct TLikeCase {
    const char* Text;
    const char* Pattern;
    bool Expected;
  } cases[] = {
      {"SMITH", "smith", true},
      {"SMITH", "S%", true},
      {"SMITH", "%H", true},
      {"SMITH", "S_ITH", true},
      {"SMITH", "S_TH", false},
      {"SMITH", "%MI%", true},
      {"SMITH", "SMITH_", false},
      {"SMITH", "%%%", true},
      {"", "%", true},
      {"", "_", false},
      {"\xC9TIENNE", "etienne", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "%a%a%a%a%a%a%a%a%c", false},
  };
  for (const auto& c : cases) {
    // LikeString takes unsigned byte pointers with explicit lengths, so the char literals are
    // reinterpreted and measured with strlen.
    const auto* text = reinterpret_cast<const std::uint8_t*>(c.Text);
    const auto* pattern = reinterpret_cast<const std::uint8_t*>(c.Pattern);
    EXPECT_EQ(
        TFilterProgram::LikeString(text, static_cast<std::uint32_t>(std::strlen(c.Text)), pattern,
                                   static_cast<std::uint32_t>(std::strlen(c.Pattern)), 0, 0),
        c.Expected)
        << c.Text << " LIKE " << c.Pattern;
  }
}

}  // namespace
}  // namespace horvane::engine
