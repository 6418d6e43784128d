// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Values outside their domains: a document whose bytes still parse but
// whose values no operator could have entered is refused by a load and
// listed by a check, record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

#include "DataFixture.h"
#include "data/DocumentReader.h"
#include "data/DocumentValues.h"
#include "data/EmployeeId.h"
#include "data/StreamTable.h"
#include "data/TableImageIo.h"
#include "data/TextLines.h"
#include "engine/public/BlobStream.h"
#include "settings/IniCodec.h"
#include "time/Elapsed.h"
#include "time/TimeOfDayMs.h"
#include "time/TimeUtils.h"

namespace horvane::testing {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr double kHour = 1.0 / 24;
const year_month_day kPayDate{year{2026}, month{3}, day{15}};

class DocumentValuesTest : public TDataFixture {
 protected:
  // Three sound lines, a list and settings; `damage` then changes what the
  // window never would, and the work is saved as it stands.
  std::filesystem::path SaveWork(const std::string& name, const std::function<void()>& damage) {
    dm_.CloseTimeTables();
    dm_.OpenTimeTables();
    state_.ClearEmployees();
    AddLine("ANN", "08:00", "12:00", 4 * kHour);
    AddLine("BOB", "10:00PM", "06:00AM", 8 * kHour);
    AddLine("", "08.00", "16.50", 8.5 * kHour);
    for (const char* id : {"ANN", "BOB"}) state_.AddEmployee(id);
    state_.PayDate = kPayDate;
    WriteBytes(settingsFile_, "[Settings]\r\nClock24=0\r\nRounding=5\r\n");
    rawEmployees_.reset();
    rawSettings_.reset();
    if (damage) damage();
    const std::filesystem::path path = root_ / name;
    if (rawEmployees_ || rawSettings_) {
      SaveWithRawBlocks(path);
    } else {
      EXPECT_TRUE(SaveDocument(context_, path.string()));
    }
    return path;
  }

  // A save would never write these blocks: the document is put together
  // here with the blocks' bytes as given.
  void SaveWithRawBlocks(const std::filesystem::path& path) {
    engine::TEngineTable& container = dm_.StreamTab;
    CreateStreamTable();
    container.Open();
    container.Append();
    {
      engine::TEngineBlobStream blob(container.FieldByName(std::string(kTrxBlobField)),
                                     engine::bmWrite);
      dm_.TimeTrx.SaveToStream(blob);
    }
    WriteBlobField(container, std::string(kEmplBlobField),
                   rawEmployees_.value_or(JoinTextLines(state_.EmployeeList())));
    WriteBlobField(container, std::string(kSettingsBlobField),
                   rawSettings_.value_or(ReadBytes(settingsFile_)));
    container.FieldByName(std::string(kPayEndingDateField))
        .SetAsDateTime(DayNumberOfDate(state_.PayDate));
    container.Post();
    EXPECT_TRUE(WriteContainerFile(container, path.string()));
    DropStreamTable(container);
  }

  std::optional<std::string> rawEmployees_;
  std::optional<std::string> rawSettings_;

  // Rewrites one field of record `recordNumber` raw, past every check of
  // the entry path.
  void SetRaw(int recordNumber, const std::function<void(TDM&)>& write) {
    dm_.TimeTrx.SetFiltered(false);
    dm_.TimeTrx.SetRecNo(recordNumber);
    dm_.TimeTrx.Edit();
    write(dm_);
    dm_.TimeTrx.Post();
  }

  // What a failed load must leave alone.
  std::tuple<std::vector<TLine>, std::vector<std::string>, year_month_day, std::string> Work() {
    return {Lines(), state_.EmployeeList(), state_.PayDate, ReadBytes(settingsFile_)};
  }
};

struct TValueCase {
  const char* name;
  std::function<void()> damage;
  // What the check must say, in the part and record it names.
  const char* problem;
};

TEST_F(DocumentValuesTest, AValueOutsideItsDomainIsRefusedByLoadAndListedByCheck) {
  const auto elapsedMs = [this](int record, std::int64_t ms) {
    return [=, this] { SetRaw(record, [ms](TDM& dm) { dm.TimeTrxElapsed->SetAsLargeInt(ms); }); };
  };
  const auto text = [this](int record, bool stop, std::string value) {
    return [=, this] {
      SetRaw(record, [&](TDM& dm) {
        (stop ? dm.TimeTrxStopTime : dm.TimeTrxStartTime)->SetAsString(value);
      });
    };
  };
  const auto payDate = [this](year_month_day date) { return [=, this] { state_.PayDate = date; }; };
  const auto list = [this](std::vector<std::string> entries) {
    return [=, this] { state_.SetEmployeeList(entries); };
  };
  const auto settings = [this](std::string bytes) { return [=, this] { rawSettings_ = bytes; }; };
  const auto employees = [this](std::string bytes) { return [=, this] { rawEmployees_ = bytes; }; };
  // A document made with rounding 3 and results in hundredths, 16 bytes
  // after "PrinterFont=MS Sans Serif:" zeroed: read up to the zero, the
  // settings would lose their rounding and units.
  std::string zeroed;
  {
    TCurrentSettings made;
    made.Rounding = 3;
    made.ResultUnits = false;
    zeroed = JoinTextLines(SettingsToIniLines(made));
    const std::string font = "PrinterFont=MS Sans Serif:";
    std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(zeroed.find(font) + font.size()), 16,
                '\0');
  }
  const TValueCase cases[] = {
      {"elapsed beyond a day", elapsedMs(1, 90'000'000),
       "time cards: record 1: the elapsed time 90000000 ms lies outside 0 to 86,399,999 ms"},
      {"elapsed of exactly a day", elapsedMs(2, 86'400'000), "record 2: the elapsed time 86400000"},
      {"negative elapsed", elapsedMs(3, -1), "record 3: the elapsed time -1 ms"},
      {"no elapsed", [this] { SetRaw(1, [](TDM& dm) { dm.TimeTrxElapsed->Clear(); }); },
       "record 1: the elapsed time is missing"},
      {"a letter in the hours", text(1, false, "1Q:44"),
       "record 1: the start time '1Q:44' is no time an edit could hold"},
      {"a degree sign in the minutes",
       text(1, true,
            "11:\xB0"
            "3"),
       "record 1: the stop time '11:\xB0"
       "3' is not a time in normal form"},
      {"hours out of range", text(1, true, "24:00"), "record 1: the stop time '24:00'"},
      {"a stop not in normal form", text(1, true, "8:00"), "record 1: the stop time '8:00'"},
      {"a start of seconds", text(1, false, "08:00:00"), "record 1: the start time '08:00:00'"},
      {"a lower-case suffix", text(2, true, "06:00am"), "record 2: the stop time '06:00am'"},
      {"minutes beyond 59", text(1, false, "08:75"), "record 1: the start time '08:75'"},
      {"an empty stop on the 12-hour clock", text(2, true, ""),
       "record 2: the start time '10:00PM' and the stop time '' were not entered under one clock"},
      {"two units on one line", text(3, true, "16:30"),
       "record 3: the start time '08.00' and the stop time '16:30'"},
      {"a start no mask allows", text(1, false, "12345"), "record 1: the start time '12345'"},
      {"a control character in an ID",
       [this] { SetRaw(1, [](TDM& dm) { dm.TimeTrxEmployeeID->SetAsString("AN\x01N"); }); },
       "record 1: the employee ID 'AN\\x01N' is no ID"},
      {"a pay date in 1847", payDate(year_month_day{year{1847}, month{5}, day{1}}),
       "document: the pay period ending date 1847-05-01 lies outside"},
      {"a pay date in the year 1", payDate(year_month_day{year{1}, month{1}, day{3}}),
       "document: the pay period ending date 0001-01-03 lies outside"},
      {"a pay date past 9999", payDate(year_month_day{year{10000}, month{1}, day{1}}),
       "document: the pay period ending date 10000-01-01 lies outside"},
      {"a list entry nobody typed", list({"ANN", "BOB", "bob"}),
       "document: the employee list entry 'bob' is not in upper case"},
      {"an empty list entry", list({"ANN", "", "BOB"}),
       "document: the employee list holds an empty entry"},
      {"a tab in a list entry", list({"ANN", "B\tOB"}),
       "document: the employee list entry 'B\\x09OB'"},
      {"a list entry longer than an ID", list({std::string(26, 'A')}), "the ID has 26 characters"},
      {"a list out of order", employees("BOB\r\nANN\r\n"),
       "document: the employee list is out of order: 'ANN' comes after 'BOB'"},
      {"a list entry twice", employees("ANN\r\nANN\r\nBOB\r\n"),
       "document: the employee list holds 'ANN' twice"},
      {"a zero byte in the list", employees(std::string("ANN\r\nB\0B\r\n", 10)),
       "document: the employee list holds a zero byte at byte 7"},
      {"a list cut off", employees("ANN\r\nBO"),
       "document: the employee list ends in the middle of a line"},
      {"rounding out of range", settings("[Settings]\r\nRounding=9\r\n"),
       "document: the setting Rounding='9' is not a rounding (0 to 8)"},
      {"a negative rounding", settings("[Settings]\r\nRounding=-1\r\n"),
       "document: the setting Rounding='-1' is not a rounding (0 to 8)"},
      {"a boolean that is no number", settings("[Settings]\r\nClock24=\xB1\r\n"),
       "document: the setting Clock24='\xB1' is not a number"},
      {"a boolean in words", settings("[Settings]\r\nToolTips=yes\r\n"),
       "document: the setting ToolTips='yes' is not a number"},
      {"zeros inside the settings", settings(zeroed),
       "document: the settings block holds a zero byte at byte 39"},
      {"settings cut off", settings("[Settings]\r\nClock24=1\r\nRoundi"),
       "document: the settings block ends in the middle of a line"},
      {"a lone line feed in the settings", settings("[Settings]\r\nClock24=1\nRounding=3\r\n"),
       "document: the settings block holds a line end other than CR LF at byte 22"},
      {"a font of 10000 points",
       settings("[Settings]\r\nCaptionFont=Arial:0:-13333:0:10000: : \r\n"),
       "document: the setting CaptionFont='Arial:0:-13333:0:10000: :' has a size of 10000 points, "
       "not 4 to 96"},
      {"a font's colour damaged",
       settings("[Settings]\r\nFieldFont=MS Sans Serif:-2147\xB8"
                "3640:-11:0:8: : \r\n"),
       "document: the setting FieldFont='MS Sans Serif:-2147\xB8"
       "3640:-11:0:8: :' is not a font"},
      {"a tab in a font", settings("[Settings]\r\nFieldFont=MS Sans\tSerif:0:-11:0:8: : \r\n"),
       "document: the setting FieldFont='MS Sans\\x09Serif:0:-11:0:8: :' holds a control "
       "character"},
  };
  for (const TValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = SaveWork("damaged.hvn", c.damage);

    // The work in memory before the load: another document's.
    SaveWork("other.hvn", nullptr);
    const auto before = Work();
    prompt_.boxesShown.clear();
    EXPECT_FALSE(LoadDocument(context_, path.string()));
    ASSERT_EQ(prompt_.boxesShown.size(), 1u);
    EXPECT_EQ(prompt_.boxesShown[0].text, kLoadErrorMessage);
    EXPECT_EQ(Work(), before);

    TDocumentReader check;
    EXPECT_FALSE(check.Read(path.string()));
    std::string all;
    for (const std::string& problem : check.Problems()) all += problem + "\n";
    EXPECT_NE(all.find(c.problem), std::string::npos) << all;
  }
}

// The control: the same document with padding after its image loads, and
// a check finds nothing; so each case above fails for its value alone.
TEST_F(DocumentValuesTest, PaddingAfterTheImageIsHarmless) {
  const std::filesystem::path path = SaveWork("padded.hvn", nullptr);
  WriteBytes(path, ReadBytes(path) + std::string(4096, '\0'));
  TDocumentReader check;
  EXPECT_TRUE(check.Read(path.string()));
  EXPECT_TRUE(check.Notices().empty());
  const auto saved = Lines();
  dm_.CloseTimeTables();
  dm_.OpenTimeTables();
  EXPECT_TRUE(LoadDocument(context_, path.string()));
  EXPECT_EQ(Lines(), saved);
}

// A stored elapsed time that no rounding option gives for its texts is
// listed by a check but does not stop a load: the values are in their
// domains, and the operator may want to see the document.
TEST_F(DocumentValuesTest, AnElapsedTimeNoRoundingGivesIsListedButLoads) {
  const std::filesystem::path path = SaveWork("odd.hvn", [this] {
    SetRaw(1, [](TDM& dm) { dm.TimeTrxElapsed->SetAsLargeInt(12'780'000); });  // 3:33
  });
  TDocumentReader check;
  EXPECT_TRUE(check.Read(path.string()));
  ASSERT_EQ(check.Notices().size(), 1u);
  EXPECT_NE(check.Notices()[0].find("record 1: the elapsed time 12780000 ms is not what"),
            std::string::npos)
      << check.Notices()[0];
  EXPECT_TRUE(LoadDocument(context_, path.string()));
}

// Lines posted after others were deleted take the deleted lines' slots, so
// the table holds records 4 and 5 before record 3; what the check says of
// them still comes in record number order.
TEST_F(DocumentValuesTest, WhatTheCheckSaysComesInRecordNumberOrder) {
  const std::filesystem::path path = SaveWork("reused.hvn", [this] {
    for (int i = 0; i < 2; ++i) {
      dm_.TimeTrx.SetFiltered(false);
      dm_.TimeTrx.SetRecNo(1);
      dm_.TimeTrx.Delete();
    }
    AddLine("ANN", "09:00", "12:00", 3 * kHour);
    AddLine("BOB", "07:00", "12:00", 5 * kHour);
    // In record number order: 3, 4, 5.
    for (int position = 1; position <= 3; ++position) {
      SetRaw(position, [](TDM& dm) { dm.TimeTrxElapsed->SetAsLargeInt(12'780'000); });
    }
    SetRaw(1, [](TDM& dm) { dm.TimeTrxStartTime->SetAsString("9:00:00"); });
    SetRaw(2, [](TDM& dm) { dm.TimeTrxStopTime->SetAsString("99:99"); });
  });
  TDocumentReader check;
  EXPECT_FALSE(check.Read(path.string()));
  std::vector<std::string> said;
  for (const std::string& problem : check.Problems()) said.push_back(problem);
  for (const std::string& notice : check.Notices()) said.push_back(notice);
  const std::vector<std::string> starts = {"time cards: record 3: the start time",
                                           "time cards: record 4: the stop time",
                                           "time cards: record 5: the elapsed time"};
  ASSERT_EQ(said.size(), starts.size()) << ::testing::PrintToString(said);
  for (std::size_t i = 0; i < said.size(); ++i) {
    EXPECT_EQ(said[i].rfind(starts[i], 0), 0u) << said[i];
  }
}

// Every line the entry path can store, under every setting, matches its
// texts under one rounding option.
TEST(StoredLineValues, EveryEnteredLineMatchesSomeRounding) {
  const char* texts12[] = {"08:00", "12:59", "07:07PM", "11:58PM", "12:00AM", "01:00"};
  const char* texts24[] = {"00:00", "08:07", "23:58", "16:53", "00.00", "08.12", "23.99"};
  for (int rounding = 0; rounding <= 8; ++rounding) {
    for (const bool clock24 : {false, true}) {
      TimeSettings settings;
      settings.Clock24 = clock24;
      settings.Rounding = rounding;
      const auto& texts = clock24
                              ? std::vector<const char*>(std::begin(texts24), std::end(texts24))
                              : std::vector<const char*>(std::begin(texts12), std::end(texts12));
      for (const char* start : texts) {
        for (const char* stop : texts) {
          if ((std::string(start).find('.') == std::string::npos) !=
              (std::string(stop).find('.') == std::string::npos)) {
            continue;
          }
          TStoredLine line{"ANN", start, stop, std::nullopt};
          line.Elapsed = MillisecondsToDayFraction(
              DayFractionToMilliseconds(ElapsedForStorage(LineElapsed(start, stop, settings))));
          SCOPED_TRACE(std::string(start) + " " + stop + " rounding " + std::to_string(rounding));
          EXPECT_TRUE(StoredLineProblems(line).empty());
          EXPECT_TRUE(ElapsedMatchesTexts(line));
        }
      }
    }
  }
}

// The window posts the start text as the edit holds it when the focus
// reached the stop edit by another route than from the start edit: such a
// document is the operator's own and must open.
TEST(StoredLineValues, AStartTheWindowNeverCheckedIsAccepted) {
  for (const char* start : {"", "830", "8:30", "0830", "8", "08.5", "830PM"}) {
    SCOPED_TRACE(start);
    TStoredLine line{"ANN", start, "17:00", 0.25};
    if (std::string(start).find("PM") != std::string::npos) line.Stop = "05:00PM";
    if (std::string(start).find('.') != std::string::npos) line.Stop = "17.00";
    EXPECT_TRUE(StoredLineProblems(line).empty());
  }
}

// The elapsed times a line's texts give under every clock and rounding
// option, one millisecond either side, and values no text gives.
std::vector<std::optional<double>> ElapsedValuesToTry(const std::string& start,
                                                      const std::string& stop) {
  std::vector<std::optional<double>> values = {std::nullopt, 0.25, 0.0, 0.354166666666667, 2.0};
  for (const bool clock24 : {false, true}) {
    for (int rounding = 0; rounding <= 8; ++rounding) {
      TimeSettings settings;
      settings.Clock24 = clock24;
      settings.Rounding = rounding;
      try {
        const std::int32_t ms =
            DayFractionToMilliseconds(ElapsedForStorage(LineElapsed(start, stop, settings)));
        for (const int near : {-1, 0, 1}) values.push_back(MillisecondsToDayFraction(ms + near));
      } catch (const TimeParseError&) {
      }
    }
  }
  return values;
}

// A document's check remembers what each text allows and what it reads as
// under each rounding option; a text that is sound as a start but not as a
// stop ("830", the empty one on the 12-hour clock) must be remembered apart
// in each role, texts alike in their first bytes or differing only in
// length apart too, texts too long to be remembered worked out each time,
// and answers from memory must be those worked out afresh, for elapsed
// times that match under each option and times just beside them.
TEST(StoredLineValues, TheRememberingCheckerAnswersAsTheFreeChecks) {
  const std::string texts[] = {"",
                               "830",
                               "08:30",
                               "8:30",
                               "17:00",
                               "05:00PM",
                               "12:00AM",
                               "11:58PM",
                               "07:07",
                               "08.50",
                               "17.00",
                               "23.99",
                               "25:00",
                               "08:3",
                               "08:30XM",
                               "\x01",
                               "00:00",
                               std::string("08:3\0", 5),
                               "08:30          ",
                               "08:30           ",
                               "08:30AM        X"};
  TStoredLineChecker checker;
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& start : texts) {
      for (const std::string& stop : texts) {
        for (const std::optional<double>& value : ElapsedValuesToTry(start, stop)) {
          const TStoredLine line{pass == 0 ? "ANN" : "", start, stop, value};
          SCOPED_TRACE("'" + start + "' '" + stop + "' pass " + std::to_string(pass) + " elapsed " +
                       (value ? std::to_string(DayFractionToMilliseconds(*value)) : "null"));
          const std::vector<std::string> problems = StoredLineProblems(line);
          const bool matches = problems.empty() && ElapsedMatchesTexts(line);
          EXPECT_EQ(checker.Problems(line), problems);
          if (problems.empty()) {
            EXPECT_EQ(checker.ElapsedMatches(line), matches);
          }
          const TStoredLineChecker::TVerdict verdict = checker.Check(line);
          EXPECT_EQ(verdict.Problems, problems);
          EXPECT_EQ(verdict.ElapsedMatches, matches);
        }
      }
    }
  }
}

// A document of more distinct texts than the checker remembers: the texts
// past the bound are worked out each time, and every answer, remembered or
// not, is still that of the free checks.
TEST(StoredLineValues, TheCheckerPastItsBoundAnswersAsTheFreeChecks) {
  TStoredLineChecker checker;
  const auto same = [&checker](const TStoredLine& line) {
    const TStoredLineChecker::TVerdict verdict = checker.Check(line);
    const std::vector<std::string> problems = StoredLineProblems(line);
    return verdict.Problems == problems &&
           verdict.ElapsedMatches == (problems.empty() && ElapsedMatchesTexts(line));
  };
  const TStoredLine early{"ANN", "08:00", "16:30", 8.5 * kHour};
  ASSERT_TRUE(same(early));
  std::size_t differing = 0;
  for (std::size_t i = 0; i < TStoredLineChecker::kRemembered + 100; ++i) {
    const std::string filler = "x" + std::to_string(i);
    if (!same({"ANN", filler, "16:30", 8.5 * kHour})) ++differing;
  }
  EXPECT_EQ(differing, 0U);
  for (const TStoredLine& line :
       {early, TStoredLine{"ANN", "07:00", "16:30", 9.5 * kHour},
        TStoredLine{"ANN", "07:00", "16:31", 9.5 * kHour},
        TStoredLine{"ANN", "x65600", "16:30", 8.5 * kHour}}) {
    SCOPED_TRACE(line.Start + " " + line.Stop);
    EXPECT_TRUE(same(line));
  }
}

TEST(StoredLineValues, AQuotedFieldIsShortAndShowsControlCharacters) {
  EXPECT_EQ(QuotedForMessage("A\nB", false), "'A\\x0AB'");
  EXPECT_EQ(QuotedForMessage(std::string(41, 'x'), false), "'" + std::string(40, 'x') + "...'");
  std::string accents;
  for (int i = 0; i < 41; ++i) accents += "é";
  const std::string quoted = QuotedForMessage(accents, true);
  EXPECT_EQ(quoted, "'" + accents.substr(0, 80) + "...'");
}

}  // namespace
}  // namespace horvane::testing
