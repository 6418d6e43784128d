// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Pay data in the document: their round trip through save and open, the
// files of documents without them (byte for byte what they always were),
// and pay data that cannot be read.
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "data/DocumentReader.h"
#include "data/PayBlob.h"
#include "data/StreamTable.h"
#include "data/TableImageIo.h"
#include "data/TextLines.h"

namespace horvane::testing {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr double kHour = 1.0 / 24;

// A document with the clock reading its container took when it was written
// (the data header's LastUpdated, after the image's first length) cleared:
// two saves of the same work a moment apart differ there and nowhere else.
std::string WithoutWriteClock(std::string document) {
  constexpr std::size_t kLastUpdated = 27;  // in the data file's header
  constexpr std::size_t at = 4 + kLastUpdated;
  if (document.size() >= at + sizeof(double)) {
    document.replace(at, sizeof(double), sizeof(double), '\0');
  }
  return document;
}

class DocumentPayTest : public TDataFixture {
 protected:
  void FillWork() {
    AddLine("ANN", "08:00", "12:00", 4 * kHour);
    AddLine("BOB", "22:00", "06:00", 8 * kHour);
    AddLine("A=B \xC9", "13:00", "17:30", 4.5 * kHour);
    for (const char* id : {"ANN", "BOB", "A=B \xC9"}) state_.AddEmployee(id);
    state_.PayDate = year_month_day{year{2026}, month{3}, day{15}};
  }

  static TPayData SomePay() {
    TPayRules rules;
    rules.BreakRule = true;
    rules.BreakAfterMinutes = 5 * 60 + 30;
    rules.BreakUnpaidMinutes = 45;
    rules.PeriodOvertime = true;
    rules.MultiplierThousandths = 1125;
    TPayData pay;
    pay.SetRules(rules);
    // An ID holding "=" and a Windows-1252 letter, and a rate of 0.
    pay.SetRates({{"ANN", 1850}, {"A=B \xC9", 99'999'999}, {"BOB", 0}});
    return pay;
  }

  // The document the same work makes with pay data `pay`, or, without,
  // through the save that knows nothing of pay.
  std::string SavedBytes(const std::string& name, TPayData* pay) {
    const std::string path = (root_ / name).string();
    TDocumentContext context = context_;
    context.Pay = pay;
    EXPECT_TRUE(SaveDocument(context, path));
    return ReadBytes(path);
  }

  // A document of the current work whose pay blob holds `payBlob`.
  void WriteDocumentWithPayBlob(const std::string& path, const std::string& payBlob) {
    TEngineTableScope scope(dm_.StreamTab);
    CreateStreamTable();
    dm_.StreamTab.Open();
    FillDocumentRecord(
        dm_.StreamTab, [this](engine::TStream& blob) { dm_.TimeTrx.SaveToStream(blob); },
        [&] {
          TDocumentParts parts = GatherDocumentParts(context_);
          parts.PayBlob = payBlob;
          return parts;
        });
    ASSERT_TRUE(WriteContainerFile(dm_.StreamTab, path));
  }

  static std::string PayBytesOf(const std::string& path) {
    TDocumentReader reader;
    EXPECT_TRUE(reader.Read(path));
    return reader.PayBytes;
  }

  struct TEngineTableScope {
    explicit TEngineTableScope(engine::TEngineTable& table) : Table(table) {}
    ~TEngineTableScope() { DropStreamTable(Table); }
    engine::TEngineTable& Table;
  };
};

TEST_F(DocumentPayTest, PayDataRoundTripThroughSaveAndOpen) {
  FillWork();
  TPayData pay = SomePay();
  const std::string path = (root_ / "pay.hvn").string();
  TDocumentContext context = context_;
  context.Pay = &pay;
  ASSERT_TRUE(SaveDocument(context, path));
  EXPECT_EQ(PayBytesOf(path),
            "HorvanePay=1\r\nBreakRule=ON,330,45\r\nDailyOvertime=OFF,480\r\n"
            "PeriodOvertime=ON,2400\r\nOvertimeMultiplier=1.125\r\nRate=A=B \xC9=999999.99\r\n"
            "Rate=ANN=18.50\r\nRate=BOB=0.00\r\n");

  const std::vector<TLine> lines = Lines();
  TPayData loaded;
  loaded.SetRate("ZED", 1);
  context.Pay = &loaded;
  ASSERT_TRUE(LoadDocument(context, path));
  EXPECT_EQ(loaded, pay);
  EXPECT_EQ(Lines(), lines);
  EXPECT_TRUE(prompt_.boxesShown.empty());
}

TEST_F(DocumentPayTest, DocumentsWithoutPayAreWhatTheyAlwaysWere) {
  FillWork();
  // The save without pay writes the container exactly as before pay
  // existed: the pay blob is never touched.
  const std::string before = WithoutWriteClock(SavedBytes("before.hvn", nullptr));
  TPayData none;
  EXPECT_TRUE(WithoutWriteClock(SavedBytes("empty.hvn", &none)) == before);
  // Rules set and then set back, rates given and taken away: nothing left.
  TPayData undone = SomePay();
  undone.SetRules(TPayRules{});
  undone.SetRates({});
  EXPECT_TRUE(WithoutWriteClock(SavedBytes("undone.hvn", &undone)) == before);
  EXPECT_EQ(PayBytesOf((root_ / "empty.hvn").string()), "");

  // A load replaces pay data with the document's, none here, and the next
  // save is byte for byte the first one again.
  TPayData pay = SomePay();
  TDocumentContext context = context_;
  context.Pay = &pay;
  ASSERT_TRUE(LoadDocument(context, (root_ / "before.hvn").string()));
  EXPECT_TRUE(pay.Empty());
  EXPECT_TRUE(WithoutWriteClock(SavedBytes("again.hvn", &pay)) == before);
  EXPECT_TRUE(prompt_.boxesShown.empty());
}

TEST_F(DocumentPayTest, UnreadablePayDataLoadTheCardsAndAreKeptUntilChanged) {
  FillWork();
  const std::string sound = JoinTextLines(WritePayLines(SomePay()));
  const std::string damaged[] = {
      "HorvanePay=2\r\n" + sound.substr(sound.find('\n') + 1),
      sound.substr(0, sound.size() - 2),           // no final line end
      "HorvanePay=1\nBreakRule=OFF,360,30\n",      // LF only
      "HorvanePay=1\r\nBreakRule=OFF,360,30\r\n",  // rules missing
      std::string("HorvanePay=1\r\n\0\r\n", 17),   // a zero byte
      sound + "Rate=ANN=1.00\r\n",                 // a second rate
      sound + "Rate=ZED=1.005\r\n",                // three decimals
      sound + "Rate=ZED=-1.00\r\n",                // negative
      sound + "Rate= ZED=1.00\r\n",                // an ID that cannot be stored
      sound + "Overtime=1\r\n",                    // an unknown line
      "HorvanePay=1\r\nBreakRule=ON,360,30\r\nDailyOvertime=OFF,480\r\n"
      "PeriodOvertime=ON,2400\r\nOvertimeMultiplier=0.5\r\n",  // multiplier below 1
      "HorvanePay=1\r\nBreakRule=ON,1500,30\r\nDailyOvertime=OFF,480\r\n"
      "PeriodOvertime=ON,2400\r\nOvertimeMultiplier=1.5\r\n",  // break after 25 hours
      "HorvanePay=1\r\nBreakRule=YES,360,30\r\nDailyOvertime=OFF,480\r\n"
      "PeriodOvertime=ON,2400\r\nOvertimeMultiplier=1.5\r\n",
  };
  const std::vector<TLine> lines = Lines();
  const std::vector<std::string> employees = state_.EmployeeList();
  for (const std::string& blob : damaged) {
    SCOPED_TRACE(blob);
    const std::string path = (root_ / "damaged.hvn").string();
    WriteDocumentWithPayBlob(path, blob);
    prompt_.boxesShown.clear();

    TPayData pay = SomePay();
    TDocumentContext context = context_;
    context.Pay = &pay;
    ASSERT_TRUE(LoadDocument(context, path));
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(state_.EmployeeList(), employees);
    ASSERT_EQ(prompt_.boxesShown.size(), 1u);
    EXPECT_EQ(prompt_.boxesShown[0].text, kUnreadablePayMessage);
    EXPECT_EQ(pay.UnreadableBytes(), blob);
    EXPECT_FALSE(pay.HasRates());
    EXPECT_EQ(pay.Rules(), TPayRules{});

    // Saved back unchanged, as long as nobody changes the pay data.
    const std::string copy = (root_ / "copy.hvn").string();
    ASSERT_TRUE(SaveDocument(context, copy));
    EXPECT_EQ(PayBytesOf(copy), blob);
    // The check reads such a document as sound but says so.
    TDocumentReader reader;
    EXPECT_TRUE(reader.Read(copy));
    ASSERT_EQ(reader.Notices().size(), 1u);
    EXPECT_EQ(reader.Notices()[0].rfind("document: the pay data cannot be read: ", 0), 0u);

    // The operator's change replaces them.
    pay.SetRate("ANN", 2000);
    ASSERT_TRUE(SaveDocument(context, copy));
    EXPECT_EQ(PayBytesOf(copy),
              "HorvanePay=1\r\nBreakRule=OFF,360,30\r\nDailyOvertime=OFF,480\r\n"
              "PeriodOvertime=OFF,2400\r\nOvertimeMultiplier=1.5\r\n"
              "Rate=ANN=20.00\r\n");
  }
}

}  // namespace
}  // namespace horvane::testing
