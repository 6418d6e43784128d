// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tool's CSV reader and writer and its JSON strings.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <utility>

#include "exchange/Csv.h"
#include "exchange/Json.h"

namespace horvane::exchange {
namespace {

TEST(Csv, ParsesQuotingAndLineEnds) {
  struct Case {
    std::string text;
    std::vector<CsvRow> rows;
  };
  const Case cases[] = {
      {"a,b,c", {{"a", "b", "c"}}},
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"\"O\"\"BRIEN\",08:00,16:00", {{"O\"BRIEN", "08:00", "16:00"}}},
      {"\"a,b\",\"line\nbreak\"\n", {{"a,b", "line\nbreak"}}},
      {"a,,\n", {{"a", "", ""}}},
      {"\n\na\n\n", {{"a"}}},
      {"\"\",x", {{"", "x"}}},
      {",", {{"", ""}}},
  };
  // Each case compares the whole list of rows. A trailing line end adds no empty row and blank
  // lines add no rows at all, yet a lone "," still gives two empty fields.
  for (const Case& c : cases) EXPECT_EQ(ParseCsv(c.text), c.rows) << c.text;
}

TEST(Csv, RefusesBrokenQuotingWithTheLine) {
  // Each text breaks its quoting on the second physical line: a quote never closed, text after a
  // closing quote, and a quote inside an unquoted field.
  for (const char* text : {"a\n\"open", "a\n\"x\"y,z", "a\nab\"c"}) {
    try {
      ParseCsv(text);
      // Reached only if ParseCsv returned instead of throwing.
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
  }
}

// Each record knows the file line it starts on, blank lines and quoted
// line breaks counted; a byte order mark is skipped, a part of one is text.
TEST(Csv, ReaderNamesTheLineEachRecordStartsOn) {
  std::istringstream in("\xEF\xBB\xBF" "a,b\n\r\n\"x\ny\",z\r\rlast");
  TCsvReader reader(in);
  std::vector<std::pair<int, CsvRow>> records;
  while (auto row = reader.Next()) records.emplace_back(reader.RecordLine(), *row);
  const std::vector<std::pair<int, CsvRow>> expected = {
      {1, {"a", "b"}}, {3, {"x\ny", "z"}}, {6, {"last"}}};
  EXPECT_EQ(records, expected);

  // Only two bytes of the three-byte mark are present, so they are not skipped and stay at the
  // front of the first field.
  std::istringstream partial("\xEF\xBB" "a\n");
  EXPECT_EQ(TCsvReader(partial).Next(), CsvRow{"\xEF\xBB" "a"});
}

TEST(Csv, ReaderRefusesARecordPastItsBound) {
  // The 20-byte second record is over the bound of 16. The first Next succeeds, the second throws,
  // and "never" is not reached.
  std::istringstream in("ok\n" + std::string(20, 'x') + "\nnever\n");
  TCsvReader reader(in, 16);
  EXPECT_EQ(reader.Next(), CsvRow{"ok"});
  try {
    reader.Next();
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("CSV line 2: the record is longer"), std::string::npos)
        << e.what();
  }
}

TEST(Csv, WriterQuotesOnlyWhatNeedsIt) {
  // Plain fields stay bare and every record ends with "\r\n".
  EXPECT_EQ(CsvRecord({"1", "ANN", "08:00AM"}), "1,ANN,08:00AM\r\n");
  EXPECT_EQ(CsvRecord({"a,b", "say \"hi\"", "x\ny"}), "\"a,b\",\"say \"\"hi\"\"\",\"x\ny\"\r\n");
  const CsvRow row = {"O\"BRIEN", "a,b", "", "line\r\nend"};
  // The "\r\n" inside a quoted field survives the write and parse round trip unchanged.
  EXPECT_EQ(ParseCsv(CsvRecord(row)), std::vector<CsvRow>{row});
}

TEST(Json, EscapesControlsAndCopiesUtf8) {
  EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  EXPECT_EQ(JsonString("caf\xC3\xA9 \xE2\x82\xAC"), "\"caf\xC3\xA9 \xE2\x82\xAC\"");
}

TEST(Json, WriterPlacesCommas) {
  TJsonWriter w;
  // Commas come from the writer itself, between members and between array elements. Each call
  // returns the writer so calls chain.
  w.BeginObject().Key("a").Int(1).Key("b").BeginArray().String("x").Null().Bool(true).EndArray();
  w.Key("c").BeginObject().EndObject().EndObject();
  EXPECT_EQ(w.Text(), "{\"a\":1,\"b\":[\"x\",null,true],\"c\":{}}");
}

}  // namespace
}  // namespace horvane::exchange
