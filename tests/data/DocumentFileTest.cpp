// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Saving and loading documents: the round trip, damaged files, failed saves
// and the commands around them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <iostream>

#include "DataFixture.h"
#include "data/CardEntry.h"
#include "data/DocumentCommands.h"
#include "data/DocumentReader.h"
#include "data/StreamTable.h"
#include "data/TableImageIo.h"
#include "data/TextLines.h"
#include "engine/public/MemoryTables.h"
#include "settings/IniCodec.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsNotices.h"

namespace horvane::testing {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

// An hour as a fraction of a day, the unit AddLine takes; kHour / 60 is one minute.
constexpr double kHour = 1.0 / 24;
const year_month_day kPayDate{year{2026}, month{3}, day{15}};

class DocumentFileTest : public TDataFixture {
 protected:
  // A document with lines of several employees, a list and settings.
  void FillWork() {
    // The lines cover two shifts of one employee, a shift past midnight, a one-minute line, an
    // apostrophe in an id and a full day with no employee.
    AddLine("ANN", "08:00", "12:00", 4 * kHour);
    AddLine("BOB", "22:00", "06:00", 8 * kHour);
    AddLine("ANN", "13:00", "17:30", 4.5 * kHour);
    AddLine("O'BRIEN", "09:00", "09:01", kHour / 60);
    AddLine("", "00:00", "23:58", 1.0);
    // Ids given in any case; the round trip expects them back upper-cased and sorted as ANN, BOB,
    // O'BRIEN.
    for (const char* id : {"bob", "ann", "O'Brien"}) state_.AddEmployee(id);
    state_.PayDate = kPayDate;
    TCurrentSettings settings;
    settings.ResultUnits = false;
    settings.Rounding = 5;
    // LF-only line ends and a line of someone else's: a document keeps the
    // file's lines, written back with CR LF.
    std::string text;
    // SettingsToIniLines yields lines without ends, so joining them with "\n" gives the LF-only
    // file the comment above describes.
    for (const std::string& line : SettingsToIniLines(settings)) text += line + "\n";
    WriteBytes(settingsFile_, text + "; kept\n");
  }

  std::string SettingsFileText() { return ReadBytes(settingsFile_); }

  // The sink appends each chunk to the string and returns true, so the whole table image collects
  // in memory instead of in a file.
  std::string TimeTrxImage() {
    std::string image;
    TFileSink sink = [&image](const void* data, std::size_t count) {
      image.append(static_cast<const char*>(data), count);
      return true;
    };
    EXPECT_TRUE(SaveTableImage(dm_.TimeTrx, sink));
    return image;
  }

  // A document like a saved one, but carrying `trxImage` as its time cards.
  void WriteDocumentWith(const std::filesystem::path& path, const std::string& trxImage) {
    // A one-record stream table carries the given time-card bytes, a one-name employee list and
    // the pay date, is saved through ReplaceFileContents and then dropped, so the next call can
    // create it again.
    CreateStreamTable();
    dm_.StreamTab.Open();
    dm_.StreamTab.Append();
    WriteBlobField(dm_.StreamTab, std::string(kTrxBlobField), trxImage);
    WriteBlobField(dm_.StreamTab, std::string(kEmplBlobField), "ANN\r\n");
    dm_.StreamTab.FieldByName(std::string(kPayEndingDateField))
        .SetAsDateTime(DayNumberOfDate(kPayDate));
    dm_.StreamTab.Post();
    ASSERT_TRUE(ReplaceFileContents(
        path.string(), [this](TFileSink& sink) { return SaveTableImage(dm_.StreamTab, sink); }));
    DropStreamTable(dm_.StreamTab);
  }

  // The image of a table laid out like the time cards but with other field
  // names.
  std::string LookAlikeImage() {
    using namespace engine;
    // A memory table with the same field types, sizes and order as the time cards, but with
    // "Worker" where the employee field is; the index over it is still named "Employee".
    TEngineTable table;
    table.SetDatabaseName("Memory");
    table.SetTableName("LookAlike.DAT");
    table.FieldDefs().Add("Record Number", ftAutoInc);
    table.FieldDefs().Add("Worker", ftString, 25);
    table.FieldDefs().Add("Start Time", ftString, 10);
    table.FieldDefs().Add("Stop Time", ftString, 10);
    table.FieldDefs().Add("Elapsed", ftTime);
    table.IndexDefs().Add("", "Record Number", ixPrimary | ixUnique);
    table.IndexDefs().Add("Employee", "Worker", ixCaseInsensitive);
    table.CreateTable();
    table.Open();
    std::string image;
    TFileSink sink = [&image](const void* data, std::size_t count) {
      image.append(static_cast<const char*>(data), count);
      return true;
    };
    // The table is saved while open and empty, then closed and deleted so no LookAlike.DAT memory
    // table outlives the call.
    EXPECT_TRUE(SaveTableImage(table, sink));
    table.Close();
    table.DeleteTable();
    return image;
  }

  // Everything a failed load must leave alone.
  struct TWork {
    std::vector<TLine> lines;
    std::vector<std::string> employees;
    year_month_day payDate;
    std::string settingsFile;
    bool modified;
    bool operator==(const TWork&) const = default;
  };
  TWork Work() {
    // The settings part is the file's text, so a load that rewrote the file, even with the same
    // values, would be caught.
    return {Lines(), state_.EmployeeList(), state_.PayDate, SettingsFileText(), dm_.Modified};
  }
};

TEST_F(DocumentFileTest, RoundTripKeepsEveryPartOfTheDocument) {
  FillWork();
  const std::vector<TLine> lines = Lines();
  const std::vector<std::string> employees = state_.EmployeeList();
  ASSERT_EQ(employees, (std::vector<std::string>{"ANN", "BOB", "O'BRIEN"}));
  const std::string settingsText = SettingsFileText();
  const std::string path = (root_ / "week.hvn").string();
  // Lines were added, so the document starts modified and the save must clear the flag.
  ASSERT_TRUE(dm_.Modified);
  ASSERT_TRUE(SaveDocument(context_, path));
  EXPECT_FALSE(dm_.Modified);
  EXPECT_TRUE(prompt_.boxesShown.empty());
  // The test expects the saved document to be a whole number of 4096-byte blocks.
  EXPECT_EQ(std::filesystem::file_size(path) % 4096, 0u);

  // Other work in between, then the document again.
  dm_.CloseTimeTables();
  dm_.OpenTimeTables();
  AddLine("ZED", "01:00", "02:00", kHour);
  state_.ClearEmployees();
  state_.PayDate = year_month_day{year{2030}, month{1}, day{1}};
  WriteBytes(settingsFile_, "[Settings]\r\nRounding=1\r\n");

  // OpenCommand first asks about the unsaved ZED line; the No answer skips that save, and the
  // queued dialog answer then supplies the file to open.
  prompt_.boxAnswers = {TMsgResult::No};  // do not save the other work
  prompt_.dialogAnswers.push_back({true, path});
  ASSERT_TRUE(OpenCommand(context_));
  ASSERT_EQ(prompt_.boxesShown.size(), 1u);
  EXPECT_EQ(prompt_.boxesShown[0].text, kSaveChangesQuestion);
  EXPECT_EQ(Lines(), lines);
  EXPECT_EQ(state_.EmployeeList(), employees);
  EXPECT_EQ(state_.PayDate, kPayDate);
  // Splitting and rejoining the saved text gives the CR LF form in which the load writes the
  // settings back.
  EXPECT_EQ(SettingsFileText(), JoinTextLines(SplitTextLines(settingsText)));
  EXPECT_FALSE(dm_.Modified);
  EXPECT_EQ(state_.DocumentName, "week");
  // The data folder is the document's folder with a trailing slash.
  EXPECT_EQ(state_.DataFolder, root_.string() + "/");
  EXPECT_EQ(dm_.TimeTrx.Filter(), kNoEmployeeFilter);
  EXPECT_TRUE(dm_.TimeTrx.Filtered());
  std::int64_t sumMs = 0;
  for (const TLine& line : lines) sumMs += line.ElapsedMs;
  EXPECT_NEAR(state_.BatchTotal, sumMs / 86400000.0, 1e-12);
  EXPECT_NEAR(state_.BatchTotal, 16.5 * kHour + kHour / 60 + 1.0, 1e-7);

  // New lines go on from the last record number of the document.
  AddLine("ANN", "18:00", "19:00", kHour);
  // The loaded document holds records 1 to 5, so the next posted line gets 6.
  EXPECT_EQ(Lines().back().RecordNumber, 6);
}

TEST_F(DocumentFileTest, WithoutASettingsFileTheDocumentBringsBackAnEmptyOne) {
  AddLine("ANN", "08:00", "09:00", kHour);
  ASSERT_FALSE(std::filesystem::exists(settingsFile_));
  const std::string path = (root_ / "nosettings.hvn").string();
  ASSERT_TRUE(SaveDocument(context_, path));
  // Neither the save nor the FillWork settings are involved here, so the settings file must still
  // be absent afterwards.
  ASSERT_FALSE(std::filesystem::exists(settingsFile_)) << "a save never writes the settings";

  ASSERT_TRUE(LoadDocument(context_, path));
  // The load creates the settings file even though the document carried no settings, and leaves it
  // empty.
  ASSERT_TRUE(std::filesystem::exists(settingsFile_));
  EXPECT_EQ(SettingsFileText(), "");
  // An empty file read against default settings gives back exactly those defaults.
  EXPECT_EQ(ReadSettingsFile("Current", TCurrentSettings{}), TCurrentSettings{});
  EXPECT_EQ(Lines().size(), 1u);
}

// A settings file that cannot be written costs the load nothing: the
// document opens, its settings are held in memory for the run and go into
// the next save, and the trouble is said once.
TEST_F(DocumentFileTest, ASettingsFileThatCannotBeWrittenStillLetsTheDocumentOpen) {
  FillWork();
  const std::string path = (root_ / "week.hvn").string();
  ASSERT_TRUE(SaveDocument(context_, path));
  const std::vector<TLine> saved = Lines();
  dm_.CloseTimeTables();
  dm_.OpenTimeTables();
  AddLine("ZED", "01:00", "02:00", kHour);
  // The settings folder is taken by a plain file.
  std::filesystem::remove_all(settingsFile_.parent_path());
  WriteBytes(settingsFile_.parent_path(), "in the way");

  ASSERT_TRUE(LoadDocument(context_, path));
  EXPECT_EQ(Lines(), saved);
  EXPECT_FALSE(dm_.Modified);
  // The document's settings, with Rounding 5 from FillWork, live in memory instead of on disk.
  EXPECT_TRUE(SettingsHeldInMemory("Current"));
  EXPECT_EQ(ReadSettingsFile("Current", {}).Rounding, 5);
  ASSERT_EQ(prompt_.boxesShown.size(), 0u) << "the settings store speaks through its own sink";
  EXPECT_EQ(SettingsNoticesSoFar(),
            std::vector<std::string>{"Unable to write to " + settingsFile_.string() +
                                     ".  The settings stay in force until the program ends, "
                                     "but are not kept."});

  // A save carries what is held.
  const std::string again = (root_ / "again.hvn").string();
  // The save takes the settings held in memory, so the second load brings back Rounding 5 again,
  // and the notice count staying at one shows the trouble is not said a second time.
  ASSERT_TRUE(SaveDocument(context_, again));
  ASSERT_TRUE(LoadDocument(context_, again));
  EXPECT_EQ(ReadSettingsFile("Current", {}).Rounding, 5);
  EXPECT_EQ(SettingsNoticesSoFar().size(), 1u);
  // The plain file blocking the folder is still in place; no load removed it.
  EXPECT_TRUE(std::filesystem::is_regular_file(settingsFile_.parent_path()));
}

// A settings file that breaks the rules never reaches a document: what a
// save writes is what its own load takes.
TEST_F(DocumentFileTest, ASaveNeverCarriesSettingsItsLoadWouldRefuse) {
  // Each entry breaks one rule of the settings, either an out-of-range value, a boolean spelled
  // otherwise than the file's own Clock24=1, or a font line with odd fields.
  for (const char* line : {"Rounding=99", "Rounding=-1", "Clock24=true", "ToolTips=yes",
                           "FieldFont=MS Sans\tSerif:-2147483640:-11:0:8: : ",
                           "CaptionFont=Arial:0:-13333:0:10000: : "}) {
    SCOPED_TRACE(line);
    // The bad line comes after "[Settings]", "Clock24=1" and "; mine", so the third line read back
    // must still be the user's comment.
    WriteBytes(settingsFile_, std::string("[Settings]\r\nClock24=1\r\n; mine\r\n") + line + "\r\n");
    AddLine("ANN", "08:00", "09:00", kHour);
    const std::string path = (root_ / "week.hvn").string();
    ASSERT_TRUE(SaveDocument(context_, path));
    // A separate reader checks the saved file on its own; when it refuses, its first problem is
    // printed with the failure.
    TDocumentReader check;
    EXPECT_TRUE(check.Read(path)) << (check.Problems().empty() ? "" : check.Problems()[0]);
    ASSERT_TRUE(LoadDocument(context_, path));
    // The other lines travel as they were.
    EXPECT_EQ(ReadSettingsFileLines("Current")->at(2), "; mine");
  }
}

// Where the three parts of a table image lie.
struct TParts {
  std::size_t data, index, blob;  // offsets of the part bytes
};
// An image is three parts, each led by a four-byte little-endian length. Worked: bytes 00 10 00 00
// at offset 0 give 4096, so the data part starts at 4 and the index part at 4 + 4096 + 4 = 4104.
TParts PartsOf(const std::string& image) {
  const auto lengthAt = [&image](std::size_t offset) {
    std::uint32_t value = 0;
    // Reading from the highest byte down and shifting left by 8 each time builds the little-endian
    // value.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(image[offset + i]);
    return static_cast<std::size_t>(value);
  };
  TParts parts;
  parts.data = 4;
  parts.index = parts.data + lengthAt(0) + 4;
  parts.blob = parts.index + lengthAt(parts.index - 4) + 4;
  return parts;
}

using TDamage = std::function<void(std::string& bytes)>;

struct TDamageCase {
  const char* name;
  TDamage damage;
};

void FlipAt(std::string& bytes, std::size_t offset, std::uint8_t mask) {
  // XOR toggles just the bits in mask; at() throws on an offset past the end, so a bad offset
  // fails the test instead of writing outside the string.
  bytes.at(offset) = static_cast<char>(bytes.at(offset) ^ mask);
}

TEST_F(DocumentFileTest, AFileThatIsNotASoundDocumentChangesNothing) {
  FillWork();
  const std::filesystem::path good = root_ / "good.hvn";
  ASSERT_TRUE(SaveDocument(context_, good.string()));
  const std::string document = ReadBytes(good);
  const TParts outer = PartsOf(document);
  const std::string timeCards = TimeTrxImage();
  const std::string lookAlike = LookAlikeImage();
  const TParts inner = PartsOf(timeCards);
  // Record 1 of the time cards: after the header and five definitions, its
  // 9-byte header and the null flag of "Record Number".
  const std::size_t firstRecordNumber = inner.data + 127 + 5 * 768 + 9 + 1;

  // Each case damages a fresh copy of the sound document; "data length past the end" sets the top
  // byte of the first length, making it at least 0x40000000 bytes, far beyond the file.
  const TDamageCase outerCases[] = {
      {"empty file", [](std::string& b) { b.clear(); }},
      {"text file", [](std::string& b) { b = "Employee,Start,Stop\r\nANN,08:00,12:00\r\n"; }},
      {"truncated to half", [](std::string& b) { b.resize(b.size() / 2); }},
      {"truncated in the data part", [](std::string& b) { b.resize(100); }},
      {"data length past the end", [](std::string& b) { b[3] = 0x40; }},
      {"data version", [&](std::string& b) { FlipAt(b, outer.data + 8, 0x01); }},
      {"data record count", [&](std::string& b) { FlipAt(b, outer.data + 13, 0x02); }},
      {"index version", [&](std::string& b) { FlipAt(b, outer.index + 8, 0x01); }},
      {"index active record count", [&](std::string& b) { FlipAt(b, outer.index + 3974, 0x04); }},
      {"blob version", [&](std::string& b) { FlipAt(b, outer.blob + 8, 0x01); }},
      {"blob signature", [&](std::string& b) { FlipAt(b, outer.blob + 512 + 10, 0x01); }},
      {"blob chain link", [&](std::string& b) { FlipAt(b, outer.blob + 512 + 6, 0x40); }},
      {"the time cards' own image", [&](std::string& b) { b = timeCards; }},
  };
  // One snapshot before the damaged loads; every refused load must leave the work equal to it.
  const TWork before = Work();
  for (const TDamageCase& c : outerCases) {
    SCOPED_TRACE(c.name);
    std::string bytes = document;
    c.damage(bytes);
    const std::filesystem::path path = root_ / "damaged.hvn";
    WriteBytes(path, bytes);
    // Clearing before each load makes the size check mean exactly one message per failed load.
    prompt_.boxesShown.clear();
    EXPECT_FALSE(LoadDocument(context_, path.string()));
    ASSERT_EQ(prompt_.boxesShown.size(), 1u);
    EXPECT_EQ(prompt_.boxesShown[0].text, kLoadErrorMessage);
    EXPECT_EQ(prompt_.boxesShown[0].caption, "System Message");
    EXPECT_EQ(Work(), before);
  }

  // The outer image sound, the time cards inside it damaged.
  const TDamageCase innerCases[] = {
      {"truncated", [](std::string& b) { b.resize(b.size() / 2); }},
      {"data version", [&](std::string& b) { FlipAt(b, inner.data + 8, 0x01); }},
      {"record number", [&](std::string& b) { FlipAt(b, firstRecordNumber, 0x10); }},
      {"index version", [&](std::string& b) { FlipAt(b, inner.index + 8, 0x01); }},
      {"index active record count", [&](std::string& b) { FlipAt(b, inner.index + 3974, 0x04); }},
      {"a document's image", [&](std::string& b) { b = document; }},
      {"a look-alike table's image", [&](std::string& b) { b = lookAlike; }},
  };
  // Each damaged time-card image is wrapped in an otherwise sound document, so the outer checks
  // pass and the refusal has to come from the inner image.
  for (const TDamageCase& c : innerCases) {
    SCOPED_TRACE(std::string("inner: ") + c.name);
    std::string bytes = timeCards;
    c.damage(bytes);
    const std::filesystem::path path = root_ / "inner.hvn";
    WriteDocumentWith(path, bytes);
    prompt_.boxesShown.clear();
    EXPECT_FALSE(LoadDocument(context_, path.string()));
    ASSERT_EQ(prompt_.boxesShown.size(), 1u);
    EXPECT_EQ(prompt_.boxesShown[0].text, kLoadErrorMessage);
    EXPECT_EQ(Work(), before);
  }
  // No memory table built while reading a refused document may be left behind.
  EXPECT_FALSE(engine::MemoryTableExists("Stream.DAT"));
  EXPECT_FALSE(engine::MemoryTableExists("TimeTrxStage.DAT"));

  // The same builder with sound time cards gives a document that loads, so
  // the cases above fail for their damage alone.
  const std::filesystem::path sound = root_ / "sound.hvn";
  // A sound control built the same way as the damaged cases must load, with no message, and give
  // the same lines as before.
  WriteDocumentWith(sound, timeCards);
  prompt_.boxesShown.clear();
  EXPECT_TRUE(LoadDocument(context_, sound.string()));
  EXPECT_TRUE(prompt_.boxesShown.empty());
  EXPECT_EQ(Lines(), before.lines);
  // And a save after all of that still works.
  EXPECT_TRUE(SaveDocument(context_, (root_ / "after.hvn").string()));
}

// A check reads under table names of its own: it may run while a save has
// the container open and the time table holds the work, and touches
// neither.
TEST_F(DocumentFileTest, ACheckNeverMeetsTheTablesOfTheWorkInMemory) {
  FillWork();
  const std::filesystem::path good = root_ / "good.hvn";
  ASSERT_TRUE(SaveDocument(context_, good.string()));
  const std::filesystem::path damaged = root_ / "damaged.hvn";
  // The first 6000 bytes of a sound document make a file that opens but is cut short.
  WriteBytes(damaged, ReadBytes(good).substr(0, 6000));

  // A stream table is left open with one record, as a save in progress would have it, to show the
  // checker uses tables of its own.
  CreateStreamTable();
  dm_.StreamTab.Open();
  dm_.StreamTab.Append();
  dm_.StreamTab.Post();
  const TWork before = Work();
  {
    // The reader lives in its own scope so its tables are gone before the work and table checks
    // below.
    TDocumentReader checker;
    EXPECT_TRUE(checker.Read(good.string()));
    EXPECT_EQ(checker.Employees, before.employees);
    EXPECT_FALSE(checker.Read(damaged.string()));
    // A file that opens but fails the checks is still readable; only its contents are refused.
    EXPECT_TRUE(checker.FileReadable());
    EXPECT_FALSE(checker.Problems().empty());
    EXPECT_TRUE(checker.Read(good.string()));
    // After a check, installing the time cards from this reader is expected to throw
    // std::logic_error.
    EXPECT_THROW(checker.InstallTimeCards(), std::logic_error);
  }
  EXPECT_EQ(Work(), before);
  EXPECT_TRUE(dm_.TimeTrx.Active() && dm_.WorkTab.Active());
  EXPECT_EQ(dm_.StreamTab.RecordCount(), 1);
  DropStreamTable(dm_.StreamTab);
  // After the reader is gone, neither of its own check tables may still exist.
  for (const char* name :
       {TDocumentReader::kCheckContainerTable, TDocumentReader::kCheckStagingTable}) {
    EXPECT_FALSE(engine::MemoryTableExists(name)) << name;
  }
}

// Ways for the file system to refuse a save, and the cause the message
// names after the fixed text.
struct TSaveFailure {
  const char* name;
  std::function<std::filesystem::path(const std::filesystem::path& root)> prepare;
  std::function<std::string(const std::filesystem::path& path)> cause;
  bool needsNonRoot = false;
};

TEST_F(DocumentFileTest, AFailedSaveNamesThePathAndTheCauseKeepsModifiedAndTheEarlierFile) {
  namespace fs = std::filesystem;
  AddLine("ANN", "08:00", "09:00", kHour);
  const auto folderOf = [](const fs::path& path) { return path.parent_path().string(); };
  const TSaveFailure failures[] = {
      {"missing folder", [](const auto& root) { return root / "missing" / "pay.hvn"; },
       [&](const auto& path) { return "The folder " + folderOf(path) + " does not exist."; }},
      {"a folder that vanished",
       [](const auto& root) {
         // Created and then removed, so the folder is known to be gone even though it existed a
         // moment ago.
         fs::create_directories(root / "gone");
         fs::remove(root / "gone");
         return root / "gone" / "pay.hvn";
       },
       [&](const auto& path) { return "The folder " + folderOf(path) + " does not exist."; }},
      {"folder is a file",
       [](const auto& root) {
         WriteBytes(root / "plain", "x");
         return root / "plain" / "pay.hvn";
       },
       [&](const auto& path) { return "A part of " + folderOf(path) + " is not a folder."; }},
      {"the path is a folder",
       [](const auto& root) {
         fs::create_directories(root / "week.hvn");
         return root / "week.hvn";
       },
       [](const auto& path) { return path.string() + " is a folder."; }},
      {"a link to a folder",
       [](const auto& root) {
         fs::create_directories(root / "target");
         // A link to a folder at the document path must be refused with the same message as a real
         // folder.
         fs::create_directory_symlink(root / "target", root / "link.hvn");
         return root / "link.hvn";
       },
       [](const auto& path) { return path.string() + " is a folder."; }},
      {"read-only folder",
       [](const auto& root) {
         fs::create_directories(root / "locked");
         WriteBytes(root / "locked" / "pay.hvn", "earlier");
         // Read and search only: the earlier file is still visible, but no new file can be made
         // next to it.
         fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return root / "locked" / "pay.hvn";
       },
       [&](const auto& path) {
         return "Permission to write in the folder " + folderOf(path) + " is denied.";
       },
       true},
      {"a full device", [](const auto&) { return fs::path("/dev/full"); },
       [](const auto&) { return std::string("No space is left on the device."); }},
  };
  for (const TSaveFailure& failure : failures) {
    SCOPED_TRACE(failure.name);
    // The effective user root passes every permission check, so the read-only folder case cannot
    // fail there.
    if (failure.needsNonRoot && geteuid() == 0) {
      std::cout << "note: case left out, " << failure.name
                << ": the tests run as root, whom no permission stops\n";
      continue;
    }
    const fs::path path = failure.prepare(root_);
    // On Linux /dev/full accepts no writes and reports that no space is left.
    if (path == "/dev/full" && !fs::exists(path)) {
      std::cout << "note: case left out, " << failure.name << ": this system has no /dev/full\n";
      continue;
    }
    // Only where a regular file was already in place is its content recorded, to check the failed
    // save left it byte for byte.
    const bool existed = fs::is_regular_file(path);
    const std::string earlier = existed ? ReadBytes(path) : "";
    // Forced true each pass so the test can see that a failed save does not clear it.
    dm_.Modified = true;
    prompt_.boxesShown.clear();
    EXPECT_FALSE(SaveDocument(context_, path.string()));
    ASSERT_EQ(prompt_.boxesShown.size(), 1u);
    EXPECT_EQ(prompt_.boxesShown[0].text,
              "Error while attempting to save data file " + path.string() +
                  ".  Insufficient disk storage or access rights.  Data could not be saved.  " +
                  failure.cause(path));
    EXPECT_EQ(prompt_.boxesShown[0].caption, "System Message");
    EXPECT_TRUE(dm_.Modified);
    if (existed) {
      EXPECT_EQ(ReadBytes(path), earlier);
    }
    std::error_code ignored;
    // Write permission is added back so the next cases and TearDown can remove the locked folder;
    // errors are ignored where there is nothing to change, as for a missing folder.
    fs::permissions(path.parent_path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  EXPECT_FALSE(engine::MemoryTableExists("Stream.DAT"));
}

// A data folder that vanished is not silently swapped for the folder
// above it: the dialogs start in the default data folder instead.
TEST_F(DocumentFileTest, DialogsStartInTheDefaultDataFolderWhenTheDataFolderVanished) {
  namespace fs = std::filesystem;
  const fs::path kept = root_ / "pay" / "2026";
  fs::create_directories(kept);
  // A data folder is kept with a trailing slash.
  state_.DataFolder = kept.string() + "/";
  EXPECT_EQ(MakeSaveDialog(state_).initialFolder, state_.DataFolder);
  // Only the year folder is removed; its parent pay still exists and must not be taken in its
  // place.
  fs::remove(kept);
  // The default is Documents/Horvane under the HOME the fixture set.
  const std::string fallback = (root_ / "home" / "Documents" / "Horvane").string() + "/";
  EXPECT_EQ(MakeSaveDialog(state_).initialFolder, fallback);
  EXPECT_EQ(MakeOpenDialog(state_).initialFolder, fallback);
  EXPECT_EQ(MakeExportDialog(state_, TExportKind::Pdf).initialFolder, fallback);
  // Building a dialog creates the default folder when it is missing.
  EXPECT_TRUE(fs::is_directory(fallback));
  EXPECT_EQ(state_.DataFolder, kept.string() + "/") << "nothing recorded by looking";
}

TEST_F(DocumentFileTest, ADiskThatFillsUpLeavesTheEarlierDocumentWhole) {
  AddLine("ANN", "08:00", "09:00", kHour);
  const std::filesystem::path path = root_ / "pay.hvn";
  ASSERT_TRUE(SaveDocument(context_, path.string()));
  const std::string earlier = ReadBytes(path);
  // Fifty more lines make the new image larger than the earlier file, which the lowered limit
  // below then stops.
  for (int i = 0; i < 50; ++i) AddLine("BOB", "10:00", "11:00", kHour);

  // A file size limit below the new image's size stands in for a full disk.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the test
  // process.
  const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit is lowered, so the saved limit can be set back afterwards.
  limited.rlim_cur = static_cast<rlim_t>(earlier.size());
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool saved1 = SaveDocument(context_, path.string());
  // Both the limit and the handler are restored right after the save, before any ASSERT could
  // leave the test with them in place.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved1);
  ASSERT_EQ(prompt_.boxesShown.size(), 1u);
  EXPECT_EQ(prompt_.boxesShown[0].text, SaveErrorMessage(path.string(), EFBIG));
  EXPECT_TRUE(prompt_.boxesShown[0].text.ends_with("Data could not be saved.  File too large."));
  EXPECT_TRUE(dm_.Modified);
  EXPECT_EQ(ReadBytes(path), earlier);
  // The folder holds only home and pay.hvn, so the failed save left no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_),
                          std::filesystem::directory_iterator()),
            2)
      << "only home and the earlier document: no temporary file is left";
}

TEST_F(DocumentFileTest, SaveTakesTheDocumentNameFromTheDialog) {
  const std::string path = (root_ / "pay.period.hvn").string();
  prompt_.dialogAnswers.push_back({true, path});
  EXPECT_TRUE(SaveCommand(context_));
  // The name is cut at the first dot: "pay.period.hvn" gives "pay", not "pay.period".
  EXPECT_EQ(state_.DocumentName, "pay");
  EXPECT_EQ(state_.Caption(), "Horvane - pay");
  EXPECT_EQ(state_.DataFolder, root_.string() + "/");
  ASSERT_EQ(prompt_.dialogsShown.size(), 1u);
  EXPECT_EQ(prompt_.dialogsShown[0].title, "Save Horvane Data File");
  EXPECT_EQ(prompt_.dialogsShown[0].filter, "Horvane Data Files (*.hvn)|*.hvn");
  EXPECT_TRUE(prompt_.dialogsShown[0].confirmOverwrite);

  // A cancelled dialog keeps the proposed name, and so the caption.
  EXPECT_FALSE(SaveCommand(context_));
  // The second dialog proposes the name the first save gave.
  EXPECT_EQ(prompt_.dialogsShown[1].proposedName, "pay");
  EXPECT_EQ(state_.Caption(), "Horvane - pay");
}

TEST_F(DocumentFileTest, ConfirmSaveChangesGoesOnOnlyWhenNothingIsLost) {
  AddLine("ANN", "08:00", "09:00", kHour);
  state_.DocumentName = "week";
  const std::string good = (root_ / "saved.hvn").string();
  const std::string bad = (root_ / "missing" / "saved.hvn").string();
  // goesOn is the expected result of ConfirmSaveChanges; savedToGood says whether the good file
  // should exist afterwards.
  struct Case {
    const char* name;
    TMsgResult answer;
    std::optional<TFileDialogResult> dialog;
    bool goesOn;
    bool savedToGood;
  };
  // The case that saves to the good path comes last, so every earlier case can expect that file to
  // be absent.
  const Case cases[] = {
      {"No", TMsgResult::No, std::nullopt, true, false},
      {"Cancel (Escape, close button)", TMsgResult::Cancel, std::nullopt, false, false},
      {"Yes, dialog cancelled", TMsgResult::Yes, TFileDialogResult{false, "week"}, false, false},
      {"Yes, save fails", TMsgResult::Yes, TFileDialogResult{true, bad}, false, false},
      {"Yes, saved", TMsgResult::Yes, TFileDialogResult{true, good}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompt_.boxesShown.clear();
    prompt_.boxAnswers = {c.answer};
    prompt_.dialogAnswers.clear();
    // A dialog answer is queued only where the question is answered Yes.
    if (c.dialog) prompt_.dialogAnswers.push_back(*c.dialog);
    // Set before each pass because the saving case clears it.
    dm_.Modified = true;
    EXPECT_EQ(ConfirmSaveChanges(context_), c.goesOn);
    ASSERT_FALSE(prompt_.boxesShown.empty());
    EXPECT_EQ(prompt_.boxesShown[0].text, kSaveChangesQuestion);
    EXPECT_EQ(prompt_.boxesShown[0].defaultButton, TMsgResult::Yes);
    EXPECT_EQ(prompt_.boxesShown[0].icon, TMsgIcon::Stop);
    EXPECT_EQ(prompt_.boxesShown[0].buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(prompt_.dialogsShown.empty(), c.answer != TMsgResult::Yes) << "a dialog only on Yes";
    prompt_.dialogsShown.clear();
    EXPECT_EQ(std::filesystem::exists(good), c.savedToGood);
    EXPECT_EQ(dm_.Modified, !c.savedToGood);
    // A save made through the question goes to saved.hvn but never renames the document.
    EXPECT_EQ(state_.DocumentName, "week") << "the name never changes here";
  }
}

TEST_F(DocumentFileTest, NewEmptiesTheLinesAndAsksAboutTheList) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keep" : "clear");
    AddLine("ANN", "08:00", "09:00", kHour);
    state_.AddEmployee("ANN");
    // Nonzero totals show that New resets them.
    state_.CardTotal = state_.BatchTotal = kHour;
    state_.DocumentName = "week49";
    state_.DocumentPath = (root_ / "week49.hvn").string();
    dm_.Modified = false;
    // Yes keeps the employee list and No clears it.
    prompt_.boxAnswers = {keep ? TMsgResult::Yes : TMsgResult::No};
    EXPECT_EQ(NewCommand(context_),
              keep ? TNewResult::KeptEmployees : TNewResult::ClearedEmployees);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(state_.EmployeeList().empty(), !keep);
    EXPECT_EQ(state_.CardTotal, 0);
    EXPECT_EQ(state_.BatchTotal, 0);
    EXPECT_FALSE(dm_.Modified);
    // The new period has no file: Save proposes no name, so Enter at the
    // save dialog cannot overwrite last period's document.
    EXPECT_EQ(state_.Caption(), "Horvane");
    EXPECT_TRUE(state_.DocumentPath.empty());
    prompt_.dialogsShown.clear();
    // No dialog answer is queued, so the save stops at the dialog; the test only checks what the
    // dialog proposes.
    EXPECT_FALSE(SaveCommand(context_));
    ASSERT_EQ(prompt_.dialogsShown.size(), 1u);
    EXPECT_EQ(prompt_.dialogsShown[0].proposedName, "");
    EXPECT_EQ(prompt_.dialogsShown[0].initialFolder, state_.DataFolder);
  }
  // Unsaved work stops New on Cancel, and on Yes with a cancelled save
  // dialog; nothing is emptied and the name stays.
  for (const TMsgResult answer : {TMsgResult::Cancel, TMsgResult::Yes}) {
    AddLine("ANN", "08:00", "09:00", kHour);
    state_.DocumentName = "week49";
    const std::size_t lines = Lines().size();
    prompt_.boxAnswers = {answer};
    // Each pass adds a line, so the count is taken just before New and must be unchanged after it.
    EXPECT_EQ(NewCommand(context_), TNewResult::Stopped);
    EXPECT_EQ(Lines().size(), lines);
    EXPECT_TRUE(dm_.Modified);
    EXPECT_EQ(state_.DocumentName, "week49");
  }
}

TEST_F(DocumentFileTest, ClearAsksBeforeItDiscardsPayPeriodWork) {
  struct Case {
    const char* name;
    std::vector<const char*> employees;  // one line each; "" a calculator line
    bool documentFile;                   // the work was opened from or saved to a file
    bool modified;
    const char* question;                // "" when Clear may go on at once
  };
  // Worked: "cards and scratch" has 4 lines, 3 with a nonempty employee, so the question says all
  // 4 lines, 3 of them on cards.
  const Case cases[] = {
      {"nothing to discard", {}, true, true, ""},
      {"a calculator scratch", {"", "", ""}, false, true, ""},
      {"scratch lines of a saved document", {"", ""}, true, false, ""},
      {"one line on a card", {"BAKER"}, false, true,
       "Clear discards the only line of this pay period, on an employee's card.  Discard it?"},
      {"cards and scratch",
       {"BAKER", "", "BAKER", "ANN"},
       false,
       false,
       "Clear discards all 4 lines of this pay period, 3 of them on employees' cards.  Discard "
       "them?"},
      {"only cards", {"ANN", "BOB"}, true, false,
       "Clear discards all 2 lines of this pay period, all of them on employees' cards.  Discard "
       "them?"},
      {"one card line among scratch", {"", "ANN", ""}, false, true,
       "Clear discards all 3 lines of this pay period, 1 of them on an employee's card.  Discard "
       "them?"},
      {"unsaved changes of a document", {"", ""}, true, true,
       "Clear discards all 2 lines of this pay period, with changes that have not been saved.  "
       "Discard them?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closing and reopening empties the time tables, so each case counts only its own lines.
    dm_.CloseTimeTables();
    dm_.OpenTimeTables();
    for (const char* id : c.employees) AddLine(id, "08:00", "09:00", kHour);
    // An empty path means the work came from no file.
    state_.DocumentPath = c.documentFile ? (root_ / "week.hvn").string() : "";
    dm_.Modified = c.modified;
    // An empty string means Clear may go on without asking.
    EXPECT_EQ(ClearQuestion(dm_, state_), c.question);
    const TLineCounts counts = CountLines(dm_);
    EXPECT_EQ(counts.All, static_cast<std::int64_t>(c.employees.size()));
    EXPECT_EQ(Lines().size(), c.employees.size()) << "asking discards nothing";
  }
}

TEST(DocumentState, EmployeeListStaysSortedUpperCaseAndUnique) {
  TDocumentState state;
  // The empty id is dropped and ids that differ only in case collapse into one upper-case entry,
  // sorted.
  for (const char* id : {"bob", "Ann", "BOB", "", "carol", "ann"}) state.AddEmployee(id);
  EXPECT_EQ(state.EmployeeList(), (std::vector<std::string>{"ANN", "BOB", "CAROL"}));
  EXPECT_TRUE(state.HasEmployee("Carol"));
  EXPECT_EQ(UpperCaseId("\xe9t\xe9"), "\xc9T\xc9");  // Windows-1252 letters too
}

}  // namespace
}  // namespace horvane::testing
