// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// horvane-cli through RunCli: usage, import, info, export and check, with
// real files in a fresh temporary home.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "cli/Cli.h"
#include "settings/CurrentSettings.h"

namespace horvane::cli {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh mkdtemp folder, with HOME and the XDG variables pointed inside it. The
// old values are saved and restored afterwards. TearDown checks that no command created the
// documents or configuration folder there.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // HORVANE_TEST_TMP chooses the parent folder only when it is set and non-empty. Otherwise the
    // system temporary folder is used.
    const char* base = std::getenv("HORVANE_TEST_TMP");
    const fs::path parent = base && *base ? fs::path(base) : fs::temp_directory_path();
    fs::create_directories(parent);
    std::string pattern = (parent / "cli-XXXXXX").string();
    // mkdtemp rewrites the six X's of the pattern in place, so the buffer must be writable. A
    // failing ASSERT here stops the test before it runs.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    const fs::path home = root_ / "home";
    fs::create_directories(home);
    // Each override goes through SetVariable, which records the previous value, even an unset one,
    // before replacing it.
    SetVariable("HOME", home.string());
    SetVariable("XDG_CONFIG_HOME", (home / ".config").string());
    SetVariable("XDG_DATA_HOME", (home / ".local" / "share").string());
    SetVariable("XDG_DOCUMENTS_DIR", (home / "Documents").string());
  }

  void TearDown() override {
    // The user settings and the documents folder would live under these two paths. Their absence
    // shows that no command in the test read or wrote per-user state.
    EXPECT_FALSE(fs::exists(root_ / "home" / "Documents")) << "the tool touched per-user state";
    EXPECT_FALSE(fs::exists(root_ / "home" / ".config"));
    // Restoring in reverse order means a variable overridden twice ends with the value it had
    // before SetUp.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
    // The error_code overload keeps a leftover or busy file from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Each call replaces out_ and err_, so an assertion always reads the streams of the latest
  // command.
  int Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = RunCli(std::move(args), out, err);
    out_ = out.str();
    err_ = err.str();
    return code;
  }

  std::string Path(const std::string& name) const { return (root_ / name).string(); }

  // Binary mode keeps "\r\n" exactly as written, which the CSV and line-counting cases depend on.
  static void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Imports `csv` into a new document and answers its path.
  std::string Import(const std::string& csv, std::vector<std::string> options = {}) {
    // Every call uses the same lines.csv and week.hvn, so a second Import in one test overwrites
    // the first document unless the caller moves it away first.
    WriteText(Path("lines.csv"), csv);
    std::vector<std::string> args = {"import", Path("lines.csv"), "-o", Path("week.hvn")};
    args.insert(args.end(), options.begin(), options.end());
    // EXPECT rather than ASSERT, because a fatal assertion cannot return a value. On failure the
    // test goes on and fails at its next step.
    EXPECT_EQ(Run(args), 0) << err_;
    return Path("week.hvn");
  }

  fs::path root_;
  std::string out_, err_;

 private:
  void SetVariable(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Help and version exit 0 on standard output. Every misuse exits 2 and leaves a message on
// standard error.
TEST_F(CliTest, UsageHelpAndVersion) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.find("import CSV -o OUT.hvn"), std::string::npos);
  EXPECT_EQ(Run({"--version"}), 0);
  // rfind with position 0 only matches at the start, so this tests a prefix.
  EXPECT_EQ(out_.rfind("horvane-cli ", 0), 0u);

  // The cases cover no command, an unknown command, missing or extra files, an unknown option,
  // options without values, bad values, an impossible date and a date in the wrong order.
  const std::vector<std::vector<std::string>> misuses = {
      {},
      {"frobnicate"},
      {"info"},
      {"info", "a.hvn", "b.hvn"},
      {"info", "a.hvn", "--colour"},
      {"export", "a.hvn", "--format"},
      {"export", "a.hvn", "--format", "xml"},
      {"import", "a.csv"},
      {"import", "a.csv", "-o", "x.hvn", "--clock", "13"},
      {"import", "a.csv", "-o", "x.hvn", "--rounding", "9"},
      {"import", "a.csv", "-o", "x.hvn", "--entry-units", "hours"},
      {"import", "a.csv", "-o", "x.hvn", "--pay-date", "2026-02-30"},
      {"import", "a.csv", "-o", "x.hvn", "--pay-date", "15/03/2026"},
  };
  for (const auto& args : misuses) {
    // The trace names the command and the argument count, so the failing case can be told apart.
    EXPECT_EQ(Run(args), 2) << (args.empty() ? "" : args[0]) << " " << args.size();
    EXPECT_FALSE(err_.empty());
  }
}

TEST_F(CliTest, ImportedDocumentReportsTotalsAndChecksClean) {
  // This input exercises many paths at once: a header row, IDs in any case, a shift over midnight
  // (22:00 to 6:00 is 8 h), a quoted ID, times without a colon, and an empty ID. Under --rounding
  // 5, Ann's 13:07 to 17:53 counts as 5:00.
  const std::string document = Import(
      "employee,start,stop\r\n"
      "ann,8:00,12:00\r\n"
      "BOB,22:00,6:00\r\n"
      "\"o'brien\",0900,0930\r\n"
      "Ann,13:07,17:53\r\n"
      ",10:00,10:15\r\n",
      {"--pay-date", "2026-03-15", "--clock", "24", "--rounding", "5"});
  ASSERT_TRUE(fs::exists(document));

  ASSERT_EQ(Run({"info", document, "--json"}), 0) << err_;
  // Employees are sorted by ID, with the empty ID first. ANN's 4:00 + 5:00 = 32400000 ms. The
  // batch is 0:15 + 9:00 + 8:00 + 0:30 = 17:45. Totals under an hour print without a leading zero,
  // as ":15".
  EXPECT_EQ(out_,
            "{\"pay_period_ending\":\"2026-03-15\",\"line_count\":5,\"employees\":["
            "{\"employee\":\"\",\"lines\":1,\"total_ms\":900000,\"total\":\":15\"},"
            "{\"employee\":\"ANN\",\"lines\":2,\"total_ms\":32400000,\"total\":\"9:00\"},"
            "{\"employee\":\"BOB\",\"lines\":1,\"total_ms\":28800000,\"total\":\"8:00\"},"
            "{\"employee\":\"O'BRIEN\",\"lines\":1,\"total_ms\":1800000,\"total\":\":30\"}],"
            "\"batch_total_ms\":63900000,\"batch_total\":\"17:45\"}\n");

  EXPECT_EQ(Run({"check", document}), 0) << out_ << err_;
  EXPECT_NE(out_.find("no problems found"), std::string::npos);

  ASSERT_EQ(Run({"export", document}), 0) << err_;
  // Export keeps the import order and pads times to two digits. Elapsed Hours is decimal: 30 min
  // gives 0.5 and 15 min gives 0.25.
  EXPECT_EQ(out_,
            "Record Number,Employee ID,Start Time,Stop Time,Elapsed,Elapsed Hours\r\n"
            "1,ANN,08:00,12:00,4:00,4\r\n"
            "2,BOB,22:00,06:00,8:00,8\r\n"
            "3,O'BRIEN,09:00,09:30,:30,0.5\r\n"
            "4,ANN,13:07,17:53,5:00,5\r\n"
            "5,,10:00,10:15,:15,0.25\r\n");

  ASSERT_EQ(Run({"export", document, "--format=json", "-o", Path("week.json")}), 0) << err_;
  const std::string json = ReadText(Path("week.json"));
  EXPECT_NE(json.find("\"employees\":[\"ANN\",\"BOB\",\"O'BRIEN\"]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"Clock24\":true"), std::string::npos);
  EXPECT_NE(json.find("\"Rounding\":5"), std::string::npos);
  EXPECT_NE(json.find("\"PrinterFont\":\"MS Sans Serif:-2147483640:-11:0:8: : \""),
            std::string::npos);
  // The stored elapsed_ms of 18000000 is 5 h, the rounded time rather than the 4:46 between the
  // typed times.
  EXPECT_NE(json.find("{\"record_number\":4,\"employee\":\"ANN\",\"start\":\"13:07\","
                      "\"stop\":\"17:53\",\"elapsed_ms\":18000000,\"elapsed\":\"5:00\"}"),
            std::string::npos)
      << json;
}

// Without --clock 24, 8:00 to 4:30 spans 8 h 30 min. In hundredths that prints as 8.50, while
// Elapsed Hours still reads 8.5.
TEST_F(CliTest, TotalsFollowTheDocumentsResultUnits) {
  const std::string document =
      Import("ANN,8:00,4:30\r\n", {"--result-units", "100ths", "--pay-date", "2026-01-02"});
  ASSERT_EQ(Run({"info", document}), 0) << err_;
  EXPECT_NE(out_.find("Pay period ending: 2026-01-02"), std::string::npos) << out_;
  EXPECT_NE(out_.find("Batch total: 8.50"), std::string::npos) << out_;
  ASSERT_EQ(Run({"export", document}), 0);
  EXPECT_NE(out_.find("1,ANN,08:00,04:30,8.50,8.5\r\n"), std::string::npos) << out_;
}

// Each document is read in a session of its own: in one process, one
// document's settings never reach the next.
TEST_F(CliTest, DocumentsReadInOneProcessKeepTheirOwnSettings) {
  // Import always writes week.hvn, so the hundredths document is renamed before the second Import
  // would replace it.
  const std::string hundredths = Path("hundredths.hvn");
  fs::rename(Import("ANN,8:00,4:30\r\n", {"--result-units", "100ths"}), hundredths);
  const std::string minutes = Import("ANN,8:00,4:30\r\n", {"--result-units", "min"});
  // Two rounds of alternating reads let a setting left over from either document show up in the
  // second round.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Run({"info", hundredths}), 0) << err_;
    EXPECT_NE(out_.find("Batch total: 8.50"), std::string::npos) << out_;
    ASSERT_EQ(Run({"info", minutes}), 0) << err_;
    EXPECT_NE(out_.find("Batch total: 8:30"), std::string::npos) << out_;
    ASSERT_EQ(Run({"export", minutes}), 0) << err_;
    EXPECT_NE(out_.find("1,ANN,08:00,04:30,8:30,8.5\r\n"), std::string::npos) << out_;
    ASSERT_EQ(Run({"export", hundredths, "--format", "json"}), 0) << err_;
    // The hundredths document stores ResultUnits as false, and its elapsed times come out in
    // hundredths.
    EXPECT_NE(out_.find("\"ResultUnits\":false"), std::string::npos) << out_;
    EXPECT_NE(out_.find("\"elapsed\":\"8.50\""), std::string::npos) << out_;
  }
}

// Each bad input must exit 1, name its line and column, and leave no document behind.
TEST_F(CliTest, AnInvalidTimeNamesRowAndColumnAndWritesNothing) {
  struct Case {
    std::string csv;
    std::vector<std::string> options;
    std::string message;
  };
  const Case cases[] = {
      {"ANN,08:00,09:00\r\nBOB,25:00,09:00\r\n", {"--clock", "24"}, "line 2, column start"},
      // On the 24-hour clock a text without digits, or with a suffix, is no
      // time, though the window's own check takes some of them.
      {"ANN,,09:00\n", {"--clock", "24"}, "line 1, column start: '' is not a valid time"},
      {"ANN,:,09:00\n", {"--clock", "24"}, "line 1, column start: ':' is not a valid time"},
      {"ANN,AM,09:00\n", {"--clock", "24"}, "line 1, column start: 'AM' is not a valid time"},
      {"ANN,PM,09:00\n", {"--clock", "24"}, "line 1, column start: 'PM' is not a valid time"},
      {"ANN,00:00PM,09:00\n", {"--clock", "24"}, "line 1, column start: '00:00PM'"},
      {"ANN,12:30PM,13:00\n", {"--clock", "24"}, "line 1, column start: '12:30PM'"},
      {"ANN,08:00,AM\n", {"--clock", "24"}, "line 1, column stop: 'AM' is not a valid time"},
      {"ANN,08:00,\n", {"--clock", "24"}, "line 1, column stop: '' is not a valid time"},
      {"employee,start,stop\nANN,08:00,13:00\n", {}, "line 2, column stop"},
      {"ANN,08.50,09.00\n", {}, "line 1, column start"},
      {"ANN,08:00\n", {}, "line 1: expected 3 fields"},
      {"ANN,\"08:00,09:00\n", {}, "CSV line"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ,08:00,09:00\n", {}, "line 1, column employee: the ID has 26"},
      // Text that Windows-1252 cannot hold, or that is not UTF-8 at all.
      {"ANN,08:00,09:00\r\nZO\u2713,08:00,09:00\r\n",
       {},
       "line 2, column employee: the character \"\u2713\" (U+2713) is not in the Windows-1252 "
       "character set"},
      {"employee,start,stop\nANN,08:00\u2003,09:00\n", {}, "line 2, column start: the character"},
      {"ANN,08:00,09:00\U0001F600\n", {}, "line 1, column stop: the character \"\U0001F600\""},
      {"caf\xE9,08:00,09:00\n", {}, "line 1, column employee: the byte 0xE9 is not valid UTF-8"},
      // What the store would otherwise cut or split.
      {"\"A\nB\",08:00,09:00\n", {}, "line 1, column employee: the ID holds a line break"},
  };
  // All cases share bad.csv and bad.hvn. Since none may write bad.hvn, the existence check stays
  // valid for each case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    WriteText(Path("bad.csv"), c.csv);
    std::vector<std::string> args = {"import", Path("bad.csv"), "-o", Path("bad.hvn")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(Run(args), 1);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(Path("bad.hvn")));
  }
  // An input that cannot be read exits 2, like a misuse. Content that reads but is refused exits
  // 1, as the pay date below shows.
  EXPECT_EQ(Run({"import", Path("absent.csv"), "-o", Path("bad.hvn")}), 2);
  WriteText(Path("old.csv"), "ANN,08:00,09:00\n");
  EXPECT_EQ(Run({"import", Path("old.csv"), "-o", Path("bad.hvn"), "--pay-date", "1999-12-31"}), 1);
  EXPECT_FALSE(fs::exists(Path("bad.hvn")));
}

// Under hours and hundredths a digit after the point is tenths: import
// reads "8.5" as half past eight, never as 8.05.
TEST_F(CliTest, HundredthsTextsAreDecimalHours) {
  // Each case holds the typed start and stop, the times as export prints them, and the Elapsed
  // Hours expected.
  struct Case {
    const char* start;
    const char* stop;
    const char* storedStart;
    const char* storedStop;
    const char* hours;
  };
  // "1" is stored as 00.01, and a stop before the start wraps past midnight: 24 − 0.50 + 0.01 =
  // 23.51. For "8.05" to "8.5", the span is 8.50 − 8.05 = 0.45. Trailing digits are cut ("8.500"
  // becomes 08.50), and a bare point is read as .00.
  const Case cases[] = {
      {"8.5", "16.5", "08.50", "16.50", "8"},
      {".5", "1", "00.50", "00.01", "23.51"},
      {"8.05", "8.5", "08.05", "08.50", "0.45"},
      {"8.500", "9.", "08.50", "09.00", "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    const std::string document = Import(std::string("ANN,") + c.start + "," + c.stop + "\n",
                                        {"--clock", "24", "--entry-units", "100ths"});
    ASSERT_EQ(Run({"export", document}), 0) << err_;
    // Stored start and stop are checked first, then Elapsed Hours as the last field of the row.
    EXPECT_NE(out_.find(std::string("1,ANN,") + c.storedStart + "," + c.storedStop + ","),
              std::string::npos)
        << out_;
    EXPECT_NE(out_.find(std::string(",") + c.hours + "\r\n"), std::string::npos) << out_;
  }
  // Minutes keep their own reading: 8:5 is five past eight.
  const std::string document = Import("ANN,8:5,9:5\n", {"--clock", "24"});
  ASSERT_EQ(Run({"export", document}), 0) << err_;
  EXPECT_NE(out_.find("1,ANN,08:05,09:05,1:00,1\r\n"), std::string::npos) << out_;
}

// Errors name the line of the file the record starts on, blank lines and
// quoted line breaks counted, and quote a bad field at most 40 characters
// long; a byte order mark is skipped wherever the header is or is not.
TEST_F(CliTest, ErrorsNameTheFileLineAndQuoteShortly) {
  struct Case {
    std::string csv;
    std::string message;
  };
  const Case cases[] = {
      {"ANN,08:00,09:00\n\n\r\nBOB,25:00,09:00\n", "line 4, column start: '25:00'"},
      {"\"A\nB\",08:00,09:00\n", "line 1, column employee"},
      {"ANN,08:00,09:00\n\"X\r\nY\",08:00,09:00\nBOB,08:00,x\n", "line 2, column employee"},
      {"ANN,08:00,09:00\n\nBOB,08:00," + std::string(500, '9') + "\n",
       "line 3, column stop: '" + std::string(40, '9') + "...' is not a valid time"},
      {"ANN,08:00,\"0\n9:00\"\n", "line 1, column stop: '0\\x0A9:00' is not a valid time"},
      {"A\rB,08:00,09:00\n", "line 1: expected 3 fields"},
      {std::string("A\0B,08:00,09:00\n", 16), "line 1, column employee: the ID holds a line break"},
      {"ANN,08:00,09:00\n" + std::string(70'000, 'x') + "\n",
       "CSV line 2: the record is longer than 64 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv.substr(0, 60));
    WriteText(Path("bad.csv"), c.csv);
    EXPECT_EQ(Run({"import", Path("bad.csv"), "-o", Path("bad.hvn"), "--clock", "24"}), 1);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(Path("bad.hvn")));
  }
  // The byte order mark comes first, before either the header or the first data row. Both forms
  // must give record 1 as ANN. The leading "\r\n" in the search shows that the export's header row
  // comes first.
  for (const std::string& csv : {std::string("\xEF\xBB\xBF"
                                             "employee,start,stop\nann,08:00,09:00\n"),
                                 std::string("\xEF\xBB\xBF"
                                             "ann,08:00,09:00\n")}) {
    const std::string document = Import(csv, {"--clock", "24"});
    ASSERT_EQ(Run({"export", document}), 0) << err_;
    EXPECT_NE(out_.find("\r\n1,ANN,08:00,09:00,1:00,1\r\n"), std::string::npos) << out_;
  }
}

// An endless input is refused by its first record's length, not read until
// memory runs out.
TEST_F(CliTest, AnEndlessCsvIsRefusedAtItsFirstLine) {
  // /dev/zero never ends and holds no line break, so only the record length limit can stop the
  // read.
  EXPECT_EQ(Run({"import", "/dev/zero", "-o", Path("zero.hvn")}), 1);
  EXPECT_NE(err_.find("CSV line 1: the record is longer than 64 KiB"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(Path("zero.hvn")));
}

// A huge sparse file is refused by what its image's lengths claim, without
// reading it whole; one whose lengths claim more than it holds, the same.
TEST_F(CliTest, AHugeSparseFileIsRefusedByItsLengths) {
  const std::string document = Import("ANN,08:00,09:00\n");
  std::string claimsMore = ReadText(document);
  claimsMore[3] = 0x7F;  // a data part of about 2 GB
  WriteText(Path("claims.hvn"), claimsMore);
  { std::ofstream sparse(Path("sparse.hvn"), std::ios::binary); }
  // resize_file makes a 3 GiB file (3 << 30 bytes) without writing data blocks. Only the
  // document's own length fields can reveal it before it is read.
  fs::resize_file(Path("sparse.hvn"), std::uintmax_t{3} << 30);
  for (const char* name : {"claims.hvn", "sparse.hvn"}) {
    SCOPED_TRACE(name);
    // Both files exit 1 with a document problem, not 2. They are regular files that open, so they
    // count as damaged documents.
    EXPECT_EQ(Run({"check", Path(name)}), 1);
    EXPECT_NE(out_.find(": document: "), std::string::npos) << out_;
    EXPECT_EQ(Run({"info", Path(name)}), 1);
  }
}

// Output paths: never the input itself, through a link into the file it
// names, into a pipe or device as it is, never onto a folder, and names up
// to the longest a folder allows.
TEST_F(CliTest, OutputPathsWriteWhereTheyPointAndNeverOverTheInput) {
  const std::string document = Import("ANN,08:00,09:00\n", {"--clock", "24"});
  const std::string original = ReadText(document);

  // The same path exits 2 before anything is written. The link case below must also leave the
  // document unchanged.
  EXPECT_EQ(Run({"export", document, "-o", document}), 2);
  EXPECT_NE(err_.find("would replace the document"), std::string::npos) << err_;
  fs::create_symlink(document, Path("alias.hvn"));
  EXPECT_EQ(Run({"export", document, "-o", Path("alias.hvn")}), 2);
  EXPECT_EQ(ReadText(document), original);
  WriteText(Path("lines.csv"), "ANN,08:00,09:00\n");
  // Import refuses to write its document over its own CSV, just as export refuses the document.
  EXPECT_EQ(Run({"import", Path("lines.csv"), "-o", Path("lines.csv")}), 2);
  EXPECT_EQ(ReadText(Path("lines.csv")), "ANN,08:00,09:00\n");

  // Through a link, relative and absolute, the file it names is written.
  fs::create_directory(Path("out"));
  // A relative link target is resolved from the link's folder, so the data lands in out/target.csv
  // and the link itself stays a link.
  fs::create_symlink("target.csv", Path("out/link.csv"));
  ASSERT_EQ(Run({"export", document, "-o", Path("out/link.csv")}), 0) << err_;
  EXPECT_TRUE(fs::is_symlink(Path("out/link.csv")));
  EXPECT_NE(ReadText(Path("out/target.csv")).find("1,ANN,08:00"), std::string::npos);
  fs::create_symlink(Path("out/target.csv"), Path("absolute.csv"));
  ASSERT_EQ(Run({"export", document, "--format", "json", "-o", Path("absolute.csv")}), 0) << err_;
  EXPECT_TRUE(fs::is_symlink(Path("absolute.csv")));
  // The second export goes through an absolute link to the same target and replaces the CSV, so
  // the file now starts with JSON.
  EXPECT_EQ(ReadText(Path("out/target.csv")).front(), '{');

  // A device is written into, not replaced.
  EXPECT_EQ(Run({"export", document, "-o", "/dev/null"}), 0) << err_;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A pipe: a reader takes what comes.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  std::string piped;
  std::thread reader([&] { piped = ReadText(Path("pipe")); });
  EXPECT_EQ(Run({"export", document, "-o", Path("pipe")}), 0) << err_;
  reader.join();
  EXPECT_NE(piped.find("1,ANN,08:00"), std::string::npos);
  EXPECT_TRUE(fs::is_fifo(Path("pipe")));

  // A folder as output exits 2 and stays a folder.
  EXPECT_EQ(Run({"export", document, "-o", Path("out")}), 2);
  EXPECT_TRUE(fs::is_directory(Path("out")));

  // The length includes the ".hvn" suffix, so the names are exactly 248 and 255 bytes. Export,
  // import and check must all handle both.
  for (const std::size_t length : {248u, 255u}) {
    const std::string name = Path(std::string(length - 4, 'n') + ".hvn");
    SCOPED_TRACE(length);
    EXPECT_EQ(Run({"export", document, "-o", name}), 0) << err_;
    WriteText(Path("lines.csv"), "ANN,08:00,09:00\n");
    EXPECT_EQ(Run({"import", Path("lines.csv"), "-o", name}), 0) << err_;
    EXPECT_EQ(Run({"check", name}), 0) << out_;
  }
}

// No command writes its output over its own input, however the output
// path spells the input: as given, through "." or "..", a symbolic link or
// a second hard link. The input stays byte for byte.
TEST_F(CliTest, NoCommandWritesOverItsInputByAnyAlias) {
  // Import leaves lines.csv and week.hvn behind. Their bytes are saved to prove that no refused
  // command changed them. Hard links share one file under two names, so only a check that looks
  // past the path can catch them.
  const std::string document = Import("ANN,08:00,09:00\n");
  const std::string original = ReadText(document);
  const std::string csv = Path("lines.csv");
  const std::string csvText = ReadText(csv);
  fs::create_directory(Path("sub"));
  fs::create_symlink(document, Path("link.hvn"));
  fs::create_hard_link(document, Path("hard.hvn"));
  fs::create_symlink(csv, Path("link.csv"));
  fs::create_hard_link(csv, Path("hard.csv"));

  struct Alias {
    const char* name;
    std::string document;
    std::string csv;
  };
  const Alias aliases[] = {
      {"the same path", document, csv},
      {"through .", (root_ / "." / "week.hvn").string(), (root_ / "." / "lines.csv").string()},
      {"through ..", (root_ / "sub" / ".." / "week.hvn").string(),
       (root_ / "sub" / ".." / "lines.csv").string()},
      {"a symbolic link", Path("link.hvn"), Path("link.csv")},
      {"a hard link", Path("hard.hvn"), Path("hard.csv")},
  };
  // Each alias must be refused with exit 2 by report, export and import alike, with a message
  // naming what it would replace.
  for (const Alias& alias : aliases) {
    SCOPED_TRACE(alias.name);
    EXPECT_EQ(Run({"report", document, "-o", alias.document}), 2);
    EXPECT_NE(err_.find("the report would replace the document"), std::string::npos) << err_;
    EXPECT_EQ(Run({"export", document, "-o", alias.document}), 2);
    EXPECT_NE(err_.find("the export would replace the document"), std::string::npos) << err_;
    EXPECT_EQ(Run({"import", csv, "-o", alias.csv}), 2);
    EXPECT_NE(err_.find("would replace the CSV file"), std::string::npos) << err_;
    EXPECT_EQ(ReadText(document), original);
    EXPECT_EQ(ReadText(csv), csvText);
  }
  // The refusals left the symbolic link itself in place.
  EXPECT_TRUE(fs::is_symlink(Path("link.hvn")));
  // A report beside the document is written as before.
  EXPECT_EQ(Run({"report", document, "-o", Path("week.pdf")}), 0) << err_;
  // A PDF starts with "%PDF-". The rfind at position 0 checks for exactly that prefix.
  EXPECT_EQ(ReadText(Path("week.pdf")).rfind("%PDF-", 0), 0u);
}

// UTF-8 in, Windows-1252 in the document, UTF-8 out: the upper case of an
// accented ID is its capital, so two spellings make one employee.
TEST_F(CliTest, AccentedIdsAreOneEmployeeInEveryOutput) {
  const std::string document = Import(
      "\xEF\xBB\xBF"  // a byte order mark, as spreadsheets write one
      "employee,start,stop\r\njosé,08:00,09:00\r\nJOSÉ,10:00,11:00\r\n",
      {"--clock", "24", "--pay-date", "2026-03-15"});
  // out_ still holds the import's own summary, because the Run inside Import was the last command.
  // Both spellings count as one employee.
  EXPECT_NE(out_.find("2 lines, 1 employees"), std::string::npos) << out_;

  ASSERT_EQ(Run({"info", document, "--json"}), 0) << err_;
  EXPECT_NE(out_.find("\"employees\":[{\"employee\":\"JOSÉ\",\"lines\":2,"), std::string::npos)
      << out_;
  ASSERT_EQ(Run({"info", document}), 0) << err_;
  // The ID column is padded by characters, not bytes. "JOSÉ" is 4 characters but 5 bytes in UTF-8,
  // and 4 + 23 spaces fill the same width as any other ID.
  EXPECT_NE(out_.find("\nJOSÉ" + std::string(23, ' ') + "       2        2:00\n"),
            std::string::npos)
      << out_;
  ASSERT_EQ(Run({"export", document}), 0) << err_;
  EXPECT_NE(out_.find("\r\n1,JOSÉ,08:00,09:00,1:00,1\r\n2,JOSÉ,10:00,"), std::string::npos) << out_;
  ASSERT_EQ(Run({"export", document, "--format", "json"}), 0) << err_;
  EXPECT_NE(out_.find("\"employees\":[\"JOSÉ\"]"), std::string::npos) << out_;
}

// An ID is counted in Windows-1252 characters after its blanks are
// trimmed: 25 two-byte letters fit, a 26th does not.
TEST_F(CliTest, AnIdOf25CharactersFitsAndOneOf26IsRefused) {
  // Each "é" takes two bytes in UTF-8, 50 in all, yet the 25 letters fit. The blanks around them
  // are trimmed before counting.
  std::string fits;
  for (int i = 0; i < 25; ++i) fits += "é";
  const std::string document = Import("  " + fits + " ,08:00,09:00\n");
  ASSERT_EQ(Run({"export", document}), 0) << err_;
  std::string capitals;
  for (int i = 0; i < 25; ++i) capitals += "É";
  EXPECT_NE(out_.find("\n1," + capitals + ",08:00,"), std::string::npos) << out_;

  WriteText(Path("long.csv"), "ANN,08:00,09:00\n" + fits + "é,08:00,09:00\n");
  EXPECT_EQ(Run({"import", Path("long.csv"), "-o", Path("long.hvn")}), 1);
  EXPECT_NE(err_.find("line 2, column employee: the ID has 26 characters, more than the 25"),
            std::string::npos)
      << err_;
  EXPECT_FALSE(fs::exists(Path("long.hvn")));
}

// The letters of Windows-1252, small ones as IDs: each comes out as its
// capital, capitals and letters without one come out as they went in.
TEST_F(CliTest, EveryWindows1252LetterSurvivesImportAndBothExports) {
  const std::string smalls = "abcdefghijklmnopqrstuvwxyzšœžÿàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ";
  const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZŠŒŽŸÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ";
  const std::string caseless = "ßƒªµºˆ";
  // UTF-8 text in pieces of at most 20 characters.
  const auto pieces = [](const std::string& text) {
    std::vector<std::string> result;
    int characters = 0;
    for (const char c : text) {
      // Only UTF-8 continuation bytes have the form 10xxxxxx. Any other byte starts a new
      // character.
      const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      // The post-increment opens a piece at characters 0, 20, 40 and so on. Characters 0 to 19 go
      // into piece 0, and character 20 starts piece 1.
      if (starts && characters++ % 20 == 0) result.emplace_back();
      result.back() += c;
    }
    return result;
  };
  std::vector<std::string> in = pieces(smalls);
  std::vector<std::string> expected = pieces(capitals);
  // Small and capital letters pair by position, so both lists must split into the same number of
  // pieces.
  ASSERT_EQ(in.size(), expected.size());
  // Capitals and letters without a capital must come out unchanged, so they are their own expected
  // values.
  for (const std::vector<std::string>& same : {pieces(capitals), pieces(caseless)}) {
    in.insert(in.end(), same.begin(), same.end());
    expected.insert(expected.end(), same.begin(), same.end());
  }
  std::string csv;
  for (const std::string& id : in) csv += id + ",08:00,09:00\r\n";
  const std::string document = Import(csv);

  ASSERT_EQ(Run({"export", document}), 0) << err_;
  const std::string exportedCsv = out_;
  ASSERT_EQ(Run({"export", document, "--format", "json"}), 0) << err_;
  const std::string json = out_;
  const std::size_t listStart = json.find("\"employees\":[");
  // list holds just the JSON employees array up to its closing bracket, so the membership check
  // below cannot match record entries.
  const std::string list = json.substr(listStart, json.find(']', listStart) - listStart);
  for (std::size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE(in[i]);
    // Record numbers follow the CSV rows, so row i is record i + 1.
    EXPECT_NE(exportedCsv.find("\n" + std::to_string(i + 1) + "," + expected[i] + ",08:00,"),
              std::string::npos);
    EXPECT_NE(json.find("{\"record_number\":" + std::to_string(i + 1) + ",\"employee\":\"" +
                        expected[i] + "\","),
              std::string::npos);
    EXPECT_NE(list.find("\"" + expected[i] + "\""), std::string::npos) << list;
  }
}

TEST_F(CliTest, DamagedDocumentsAreRefusedAndCheckListsTheProblems) {
  const std::string document = Import("ANN,08:00,12:00\nBOB,09:00,10:00\n");
  std::string bytes = ReadText(document);
  // The active record count in the index header: the tables still open, but
  // the index no longer agrees with the records.
  const std::size_t dataLength = static_cast<std::uint8_t>(bytes[0]) |
                                 static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[1])) << 8;
  // XOR with 0x04 flips a single bit, changing one count while the file keeps its size and layout.
  bytes[4 + dataLength + 4 + 3974] ^= 0x04;
  WriteText(Path("damaged.hvn"), bytes);
  WriteText(Path("notes.txt"), "not a document\n");

  // Check exits 1 for a damaged document and for a file that is no document at all. It exits 2
  // only when the path cannot be read.
  EXPECT_EQ(Run({"check", Path("damaged.hvn")}), 1);
  EXPECT_NE(out_.find("damaged.hvn: document: "), std::string::npos) << out_;
  EXPECT_EQ(Run({"check", Path("notes.txt")}), 1);
  EXPECT_EQ(Run({"check", Path("absent.hvn")}), 2);

  // Both files are refused the same way: exit 1, the corrupt-file message on standard error,
  // nothing on standard output.
  for (const char* name : {"damaged.hvn", "notes.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run({"info", Path(name)}), 1);
    EXPECT_NE(err_.find("Data file is corrupt or not a Horvane data file."), std::string::npos);
    EXPECT_TRUE(out_.empty());
    EXPECT_EQ(Run({"export", Path(name), "--format", "json"}), 1);
  }
}

// A path that names no readable regular file is not a damaged document:
// every command says it cannot be read, exits 2, and never waits on a pipe.
TEST_F(CliTest, APathThatIsNoReadableFileCannotBeRead) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  struct TInput {
    std::string path;
    const char* why;
  };
  // Each input fails before parsing. Each command must say that the file cannot be read, give the
  // reason, exit 2 and never call the file corrupt.
  const TInput inputs[] = {{Path("absent.hvn"), "No such file or directory"},
                           {Path("pipe"), "it is not a regular file"},
                           {Path("folder"), "it is a folder"},
                           {"/dev/null", "it is not a regular file"}};
  for (const TInput& input : inputs) {
    for (const char* command : {"check", "info", "export", "report"}) {
      SCOPED_TRACE(std::string(command) + " " + input.path);
      std::vector<std::string> args = {command, input.path};
      // Report also needs an output, and no output file may appear.
      if (std::string(command) == "report") args.insert(args.end(), {"-o", Path("out.pdf")});
      EXPECT_EQ(Run(args), 2);
      EXPECT_NE(err_.find(input.path + ": the file cannot be read: " + input.why),
                std::string::npos)
          << err_;
      EXPECT_EQ(err_.find("corrupt"), std::string::npos) << err_;
      EXPECT_FALSE(fs::exists(Path("out.pdf")));
    }
  }
}

TEST_F(CliTest, ReportRefusesADamagedDocumentWithExitOne) {
  WriteText(Path("notes.txt"), "not a document\n");
  const std::string document = Import("ANN,08:00,12:00\n");
  std::string bytes = ReadText(document);
  // Half of a valid document is a truncated file that still opens. Report must treat it as damaged
  // and exit 1, like the text file.
  WriteText(Path("cut.hvn"), bytes.substr(0, bytes.size() / 2));
  for (const char* name : {"notes.txt", "cut.hvn"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run({"report", Path(name), "-o", Path("out.pdf")}), 1);
    EXPECT_NE(err_.find("Data file is corrupt or not a Horvane data file."), std::string::npos)
        << err_;
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
  }
}

// The employee is trimmed and upper-cased as import leaves an ID; the
// title must be UTF-8 as everything import reads must be.
TEST_F(CliTest, ReportTakesTheEmployeeAsImportDoesAndRefusesATitleThatIsNotUtf8) {
  const std::string document = Import("ann,08:00,12:00\nBOB,09:00,10:00\n");
  for (const char* given : {"ANN", " ann ", "  Ann  "}) {
    SCOPED_TRACE(given);
    // The PDF is removed before each pass, so every pass proves a new file was written.
    fs::remove(Path("ann.pdf"));
    EXPECT_EQ(Run({"report", document, "-o", Path("ann.pdf"), "--employee", given}), 0) << err_;
    EXPECT_TRUE(fs::is_regular_file(Path("ann.pdf")));
  }
  struct TRefused {
    std::vector<std::string> options;
    std::string said;
  };
  // Each refusal exits 1 and writes no PDF. The cases are: an unknown employee, named in upper
  // case; an ID of 26 characters; a tab in the ID; a lone byte that is not UTF-8; and a two-byte
  // sequence cut short.
  const TRefused refused[] = {
      {{"--employee", " nobody "}, "no time lines for employee NOBODY"},
      {{"--employee", std::string(26, 'A')}, "--employee: "},
      {{"--employee", "\tANN"}, "--employee: the ID holds a line break, a tab"},
      {{"--title", "Week \xE9 50"}, "--title: the byte 0xE9 is not valid UTF-8"},
      {{"--title", "Cut \xC3"}, "--title: "},
  };
  for (const TRefused& r : refused) {
    SCOPED_TRACE(r.said);
    std::vector<std::string> args = {"report", document, "-o", Path("out.pdf")};
    args.insert(args.end(), r.options.begin(), r.options.end());
    EXPECT_EQ(Run(args), 1);
    EXPECT_NE(err_.find(r.said), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
  }
  // Characters Windows-1252 lacks are fine in a title: it is not stored.
  EXPECT_EQ(Run({"report", document, "-o", Path("out.pdf"), "--title", "Week \u2713"}), 0) << err_;
}

// ANN: 10 h (30 min unpaid, 1:30 daily overtime), 9 h (30 min, 0:30) and
// exactly 6 h (no break): 22 h regular at 18.50, 2 h overtime at 27.75.
// BOB: 8:30 less 30 min, all regular at 21.00. CAT: no rate, hours only.
constexpr const char* kPayCsv =
    "ann,8:00,18:00\r\n"
    "ann,8:00,17:00\r\n"
    "bob,22:00,6:30\r\n"
    "ann,9:00,15:00\r\n"
    "cat,8:00,9:00\r\n";

// The rates are keyed "ann" and "BOB", yet both reach their upper-case IDs, so rate names are
// matched as IDs. Overtime pays 1.5 × 18.50 = 27.75.
const std::vector<std::string> kPayOptions = {"--clock",
                                              "24",
                                              "--pay-date",
                                              "2026-03-15",
                                              "--rate",
                                              "ann=18.50",
                                              "--rate",
                                              "BOB=21",
                                              "--break-after",
                                              "6",
                                              "--break-minutes",
                                              "30",
                                              "--daily-overtime",
                                              "8",
                                              "--period-overtime",
                                              "40",
                                              "--overtime-multiplier=1.5"};

// ANN: 25 h typed, less two 30-minute breaks, gives 24 h paid. 22 h × 18.50 = 407.00 and 2 h ×
// 27.75 = 55.50, for 462.50. BOB: 22:00 to 6:30 is 8:30, less 30 min gives 8 h × 21.00 = 168.00.
// CAT has no rate, so the cents fields are left out. The batch total is 462.50 + 168.00 = 630.50.
constexpr const char* kPayJson =
    "{\"employees\":["
    "{\"employee\":\"ANN\",\"paid_ms\":86400000,\"regular_ms\":79200000,"
    "\"overtime_ms\":7200000,\"break_ms\":3600000,\"rate_cents\":1850,"
    "\"regular_cents\":40700,\"overtime_cents\":5550,\"gross_cents\":46250},"
    "{\"employee\":\"BOB\",\"paid_ms\":28800000,\"regular_ms\":28800000,"
    "\"overtime_ms\":0,\"break_ms\":1800000,\"rate_cents\":2100,"
    "\"regular_cents\":16800,\"overtime_cents\":0,\"gross_cents\":16800},"
    "{\"employee\":\"CAT\",\"paid_ms\":3600000,\"regular_ms\":3600000,"
    "\"overtime_ms\":0,\"break_ms\":0}],"
    "\"gross_cents\":63050}\n";

TEST_F(CliTest, ImportedPayRulesAndRatesGiveTheHandComputedPay) {
  const std::string document = Import(kPayCsv, kPayOptions);

  ASSERT_EQ(Run({"pay", document, "--format", "json"}), 0) << err_;
  EXPECT_EQ(out_, kPayJson);

  // Hours print in decimal, CAT's pay columns stay empty, and the Batch row adds up paid hours: 24
  // + 8 + 1 = 33.
  ASSERT_EQ(Run({"pay", document, "--format=csv"}), 0) << err_;
  EXPECT_EQ(out_,
            "Employee,Paid Hours,Regular Hours,Overtime Hours,Break Hours,Rate,Regular Pay,"
            "Overtime Pay,Gross Pay\r\n"
            "ANN,24,22,2,1,18.50,407.00,55.50,462.50\r\n"
            "BOB,8,8,0,0.5,21.00,168.00,0.00,168.00\r\n"
            "CAT,1,1,0,0,,,,\r\n"
            "Batch,33,31,2,1.5,,,,630.50\r\n");

  ASSERT_EQ(Run({"pay", document}), 0) << err_;
  EXPECT_NE(out_.find("Batch gross pay: 630.50\n"), std::string::npos) << out_;
  EXPECT_NE(out_.find("462.50"), std::string::npos) << out_;

  // The card totals stay what the lines add up to; pay sits beside them.
  ASSERT_EQ(Run({"info", document, "--json"}), 0) << err_;
  EXPECT_NE(out_.find("{\"employee\":\"ANN\",\"lines\":3,\"total_ms\":90000000,"
                      "\"total\":\"25:00\",\"pay\":{\"paid_ms\":86400000,"
                      "\"regular_ms\":79200000,\"overtime_ms\":7200000,\"break_ms\":3600000,"
                      "\"rate_cents\":1850,\"regular_cents\":40700,\"overtime_cents\":5550,"
                      "\"gross_cents\":46250}}"),
            std::string::npos)
      << out_;
  EXPECT_NE(out_.find("{\"employee\":\"CAT\",\"lines\":1,\"total_ms\":3600000,"
                      "\"total\":\"1:00\",\"pay\":{\"paid_ms\":3600000,"
                      "\"regular_ms\":3600000,\"overtime_ms\":0,\"break_ms\":0}}"),
            std::string::npos)
      << out_;
  // The batch total still adds up the typed times: 25 h + 8 h 30 min + 1 h = 34.5 h = 124200000
  // ms, before breaks are taken off.
  EXPECT_NE(out_.find("\"batch_total_ms\":124200000,"), std::string::npos) << out_;

  ASSERT_EQ(Run({"export", document, "--format", "json"}), 0) << err_;
  std::string pay = kPayJson;
  // pop_back drops the final newline, so the pay object can be found inside the export JSON,
  // followed by ",\"lines\"".
  pay.pop_back();
  EXPECT_NE(out_.find(",\"pay\":" + pay + ",\"lines\":["), std::string::npos) << out_;

  // The report carries each card's pay and the payroll summary, as the
  // window prints it.
  ASSERT_EQ(Run({"report", document, "-o", Path("pay.pdf")}), 0) << err_;
  // This needs pdftotext on the PATH. -layout keeps the summary's columns on one line, and
  // std::system returns 0 only when the tool succeeds.
  const std::string read = "pdftotext -layout " + Path("pay.pdf") + " " + Path("pay.txt");
  ASSERT_EQ(std::system(read.c_str()), 0);
  const std::string report = ReadText(Path("pay.txt"));
  EXPECT_NE(report.find("Payroll Summary"), std::string::npos) << report;
  EXPECT_NE(report.find("630.50"), std::string::npos) << report;

  EXPECT_EQ(Run({"check", document}), 0) << out_ << err_;
}

// Without pay options, pay reports the hours as regular time with gross 0, and info and export
// leave out every "pay" block.
TEST_F(CliTest, ADocumentWithoutPayDataHasHoursOnlyAndNoPayBlocks) {
  const std::string document = Import("ann,8:00,18:00\r\n", {"--clock", "24"});
  ASSERT_EQ(Run({"pay", document, "--format", "json"}), 0) << err_;
  EXPECT_EQ(out_,
            "{\"employees\":[{\"employee\":\"ANN\",\"paid_ms\":36000000,"
            "\"regular_ms\":36000000,\"overtime_ms\":0,\"break_ms\":0}],\"gross_cents\":0}\n");
  ASSERT_EQ(Run({"info", document, "--json"}), 0) << err_;
  EXPECT_EQ(out_.find("\"pay\""), std::string::npos) << out_;
  ASSERT_EQ(Run({"export", document, "--format", "json"}), 0) << err_;
  EXPECT_EQ(out_.find("\"pay\""), std::string::npos);
}

TEST_F(CliTest, BadPayOptionsAreRefusedAndWriteNothing) {
  WriteText(Path("lines.csv"), kPayCsv);
  // The cases cover: a rate with no "=", three decimals, negative, a thousands separator, too
  // large, or without a name; the same name twice in any case; a missing value; break-after and
  // break-minutes one without the other; a break threshold with minutes or past 24 h; break
  // minutes above 1440 or negative; and bad overtime values.
  const std::vector<std::vector<std::string>> misuses = {
      {"--rate", "ann"},
      {"--rate", "ann=18.505"},
      {"--rate", "ann=-1"},
      {"--rate", "ann=1,000.00"},
      {"--rate", "ann=1000000"},
      {"--rate", "=18.50"},
      {"--rate", "ann=1", "--rate", "ANN=2"},
      {"--rate"},
      {"--break-after", "6"},
      {"--break-minutes", "30"},
      {"--break-after", "6.01", "--break-minutes", "30"},
      {"--break-after", "25", "--break-minutes", "30"},
      {"--break-after", "6", "--break-minutes", "1441"},
      {"--break-after", "6", "--break-minutes", "-5"},
      {"--daily-overtime", "eight"},
      {"--period-overtime", "-40"},
      {"--overtime-multiplier", "0.5"},
      {"--overtime-multiplier", "1.2345"},
      {"--overtime-multiplier", "1,5"},
  };
  for (const auto& misuse : misuses) {
    std::vector<std::string> args = {"import", Path("lines.csv"), "-o", Path("week.hvn")};
    args.insert(args.end(), misuse.begin(), misuse.end());
    EXPECT_EQ(Run(args), 2) << misuse[0] << " " << misuse.back();
    EXPECT_EQ(err_.rfind("horvane-cli: ", 0), 0u) << err_;
    // The message names the option at fault.
    EXPECT_TRUE(std::any_of(misuse.begin(), misuse.end(), [this](const std::string& arg) {
      return arg.rfind("--", 0) == 0 && err_.find(arg) != std::string::npos;
    })) << err_;
    EXPECT_NE(err_.find("Try 'horvane-cli --help'."), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(Path("week.hvn")));
  }

  // A rate for an employee of no row is refused as input.
  EXPECT_EQ(Run({"import", Path("lines.csv"), "-o", Path("week.hvn"), "--clock", "24", "--rate",
                 "ZED=10"}),
            1);
  EXPECT_EQ(err_, "--rate ZED: no row of " + Path("lines.csv") + " has that employee\n");
  EXPECT_FALSE(fs::exists(Path("week.hvn")));

  const std::string document = Import(kPayCsv, kPayOptions);
  // Pay checks its own --format value with exit 2. A missing or unreadable document also exits 2.
  EXPECT_EQ(Run({"pay", document, "--format", "xml"}), 2);
  EXPECT_NE(err_.find("--format must be text, csv or json"), std::string::npos) << err_;
  EXPECT_EQ(Run({"pay"}), 2);
  EXPECT_EQ(Run({"pay", Path("missing.hvn")}), 2);
  EXPECT_NE(err_.find("the file cannot be read"), std::string::npos) << err_;
}

}  // namespace
}  // namespace horvane::cli
