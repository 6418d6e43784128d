// The tool's CSV reader and writer and its JSON strings.
#include <gtest/gtest.h>

#include <stdexcept>

#include "cli/Csv.h"
#include "cli/Json.h"

namespace horvane::cli {
namespace {

TEST(Csv, ParsesQuotingAndLineEnds) {
  struct Case {
    std::string text;
    std::vector<CsvRow> rows;
  };
  // LF and CRLF both end rows, blank lines yield none, a doubled quote inside quotes reads as one,
  // and a lone comma gives two empty fields.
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
  for (const Case& c : cases) EXPECT_EQ(ParseCsv(c.text), c.rows) << c.text;
}

TEST(Csv, RefusesBrokenQuotingWithTheLine) {
  // Each text breaks quoting on its second line: a quote left open, text after the closing quote,
  // or a quote in the middle of a field.
  for (const char* text : {"a\n\"open", "a\n\"x\"y,z", "a\nab\"c"}) {
    try {
      ParseCsv(text);
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
  }
}

TEST(Csv, WriterQuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(CsvRecord({"1", "ANN", "08:00AM"}), "1,ANN,08:00AM\r\n");
  // Only fields with a comma, quote or line break are quoted; every record ends in CRLF.
  EXPECT_EQ(CsvRecord({"a,b", "say \"hi\"", "x\ny"}), "\"a,b\",\"say \"\"hi\"\"\",\"x\ny\"\r\n");
  const CsvRow row = {"O\"BRIEN", "a,b", "", "line\r\nend"};
  EXPECT_EQ(ParseCsv(CsvRecord(row)), std::vector<CsvRow>{row});
}

TEST(Json, EscapesControlsAndCopiesUtf8) {
  EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  EXPECT_EQ(JsonString("caf\xC3\xA9 \xE2\x82\xAC"), "\"caf\xC3\xA9 \xE2\x82\xAC\"");
}

TEST(Json, WriterPlacesCommas) {
  TJsonWriter w;
  // A comma comes before every member or item but the first, and never after a key.
  w.BeginObject().Key("a").Int(1).Key("b").BeginArray().String("x").Null().Bool(true).EndArray();
  w.Key("c").BeginObject().EndObject().EndObject();
  EXPECT_EQ(w.Text(), "{\"a\":1,\"b\":[\"x\",null,true],\"c\":{}}");
}

}  // namespace
}  // namespace horvane::cli
