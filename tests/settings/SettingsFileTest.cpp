// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings file on disk, in a temporary home folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TempHome.h"
#include "settings/IniCodec.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsNotices.h"
#include "settings/UserSettings.h"

namespace horvane {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Fixture for the settings file tests. TempHome gives each test its own home, where the documents
// folder has not been made yet.
class SettingsFileTest : public TempHome {
 protected:
  // The path where the file for the name "Current" should end up. The folder test checks that
  // SettingsFilePath gives the same text, so the two must change together.
  fs::path SettingsPath() const { return documents_ / "Horvane" / "Current.ini"; }
};

// These settings differ from the defaults in the clock, the tool-tips, the rounding and the field
// font. A round trip that dropped any of them, or fell back to defaults, fails the comparison. 8
// is the top of the 0 to 8 rounding range.
TCurrentSettings Changed() {
  TCurrentSettings values;
  values.FieldFont.Face = "Courier New";
  values.FieldFont.Bold = true;
  values.Clock24 = true;
  values.ToolTips = false;
  values.Rounding = 8;
  return values;
}

// The folder is looked up in this order: a non-empty XDG_DOCUMENTS_DIR, then an absolute
// XDG_DOCUMENTS_DIR line in user-dirs.dirs, then HOME plus Documents. It always comes back with
// one trailing slash.
TEST_F(SettingsFileTest, DocumentsFolderComesFromTheEnvironmentThenUserDirsThenHome) {
  const std::string home = (root_ / "home").string();
  struct Case {
    const char* name;
    std::optional<std::string> environment;
    std::optional<std::string> userDirs;  // content of user-dirs.dirs
    std::string folder;
  };
  // In the first case the environment wins although the file names another folder. "/docs/" gets
  // no second slash. In the file, $HOME expands to the fake home, escaped quotes become plain ones
  // and a trailing CR is dropped. A relative path or an empty variable falls through to HOME.
  const Case cases[] = {
      {"environment", documents_.string(), "XDG_DOCUMENTS_DIR=\"/elsewhere\"\n",
       documents_.string() + "/"},
      {"environment with slash", "/docs/", std::nullopt, "/docs/"},
      {"user dirs with $HOME", std::nullopt,
       "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
       home + "/Papers/"},
      {"user dirs absolute, CR LF", std::nullopt, "XDG_DOCUMENTS_DIR=\"/srv/my \\\"docs\\\"\"\r\n",
       "/srv/my \"docs\"/"},
      {"user dirs relative is ignored", std::nullopt, "XDG_DOCUMENTS_DIR=\"Papers\"\n",
       home + "/Documents/"},
      {"no user dirs", std::nullopt, std::nullopt, home + "/Documents/"},
      {"empty environment", "", std::nullopt, home + "/Documents/"},
  };
  // This is under the XDG_CONFIG_HOME that SetUp points into the fake home.
  const fs::path userDirs = root_ / "home" / ".config" / "user-dirs.dirs";
  for (const Case& c : cases) {
    // Both sources are reset for every case, so a file or variable left by the case before cannot
    // decide this one.
    SetVariable("XDG_DOCUMENTS_DIR", c.environment);
    fs::remove(userDirs);
    if (c.userDirs) WriteBytes(userDirs, *c.userDirs);
    EXPECT_EQ(DocumentsFolder(), c.folder) << c.name;
  }
  // With XDG_CONFIG_HOME moved, user-dirs.dirs is found there and no longer under HOME. $HOME
  // inside it still expands to the fake home.
  SetVariable("XDG_DOCUMENTS_DIR", std::nullopt);
  SetVariable("XDG_CONFIG_HOME", (root_ / "cfg").string());
  WriteBytes(root_ / "cfg" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromConfigHome\"\n");
  EXPECT_EQ(DocumentsFolder(), home + "/FromConfigHome/");
}

// Asked with false, the path is only computed, so the documents folder that SetUp never makes must
// still be missing. Asked with true, both it and the Horvane folder are made.
TEST_F(SettingsFileTest, FolderIsCreatedWithItsParentsOnlyWhenAsked) {
  const std::string expected = documents_.string() + "/Horvane/";
  EXPECT_EQ(SettingsFolder(false), expected);
  EXPECT_FALSE(fs::exists(documents_));
  EXPECT_EQ(SettingsFolder(true), expected);
  EXPECT_TRUE(fs::is_directory(documents_ / "Horvane"));
  // The file path is the folder plus the name and ".ini".
  EXPECT_EQ(SettingsFilePath("Current", false), expected + "Current.ini");
}

// With no file, every value takes its default except the fonts, which come from the settings
// passed in. So the printer font stays, but the rounding of 4 does not.
TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndIsNotCreated) {
  TCurrentSettings current;
  current.PrinterFont.Face = "Kept";
  current.Rounding = 4;
  TCurrentSettings expected;
  expected.PrinterFont = current.PrinterFont;
  EXPECT_EQ(ReadSettingsFile("Current", current), expected);
  // A missing file gives no lines at all, unlike an empty file, which gives an empty list.
  EXPECT_EQ(ReadSettingsFileLines("Current"), std::nullopt);
  // Reading never creates the folders.
  EXPECT_FALSE(fs::exists(documents_));
}

TEST_F(SettingsFileTest, WriteThenReadGivesBackTheSettingsInCrLfLines) {
  WriteSettingsFile("Current", Changed());
  const std::string bytes = ReadBytes(SettingsPath());
  // "[Settings]\r\n" is 12 bytes and "PrinterFont=" is another 12, so the printer font is the
  // first key written.
  EXPECT_EQ(bytes.substr(0, 24), "[Settings]\r\nPrinterFont=");
  EXPECT_TRUE(bytes.ends_with("\r\nToolTips=0\r\nRounding=8\r\n"));
  // The first LF has a CR just before it.
  EXPECT_EQ(bytes.find('\n', 0), bytes.find("\r\n", 0) + 1);
  EXPECT_EQ(ReadSettingsFile("Current", TCurrentSettings{}), Changed());
  // The lines read back have their line ends stripped and match what SettingsToIniLines makes.
  EXPECT_EQ(ReadSettingsFileLines("Current"), SettingsToIniLines(Changed()));
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(documents_ / "Horvane"), fs::directory_iterator()),
            1);
}

// LF, lone CR and CR LF each end a line, and an empty line between two CRs is kept. A last line
// without an end is still read, and a final end adds no empty line.
TEST_F(SettingsFileTest, ReadsEveryLineEndAndStopsAtNul) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // The third string is built with its length of 36 bytes, because the literal holds a NUL that a
  // plain C string would stop at. Reading keeps "Round" and drops everything from the NUL on.
  const Case cases[] = {
      {"[Settings]\nClock24=1\nRounding=2", {"[Settings]", "Clock24=1", "Rounding=2"}},
      {"[Settings]\rClock24=1\r\rRounding=2\r", {"[Settings]", "Clock24=1", "", "Rounding=2"}},
      {std::string("[Settings]\r\nClock24=1\r\nRound\0ing=2\r\n", 36),
       {"[Settings]", "Clock24=1", "Round"}},
  };
  for (const Case& c : cases) {
    WriteBytes(SettingsPath(), c.bytes);
    EXPECT_EQ(ReadSettingsFileLines("Current"), c.lines);
    // Clock24=1 comes before the NUL in every case, so each file reads with the 24-hour clock.
    EXPECT_TRUE(ReadSettingsFile("Current", {}).Clock24);
  }
}

TEST_F(SettingsFileTest, WriteKeepsOtherContentAndTheFileMode) {
  WriteBytes(SettingsPath(), "[Mine]\nA=1\n[Settings]\nRounding=3\n");
  fs::permissions(SettingsPath(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteSettingsFile("Current", Changed());
  const Lines lines = *ReadSettingsFileLines("Current");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "[Mine]");
  EXPECT_EQ(lines[1], "A=1");
  // The old Rounding line is changed where it stands, right after the header. A freshly written
  // section would begin with PrinterFont instead.
  EXPECT_EQ(lines[3], "Rounding=8");
  // This is the two [Mine] lines plus ten for the [Settings] section.
  EXPECT_EQ(lines.size(), 12u);
  // Masking with perms::all leaves only the permission bits, which must still be owner read-write
  // and group read.
  EXPECT_EQ(fs::status(SettingsPath()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// When written through a link, the link stays and the file it points to gets the new content.
TEST_F(SettingsFileTest, WriteThroughALinkReplacesTheLinkedFile) {
  const fs::path real = root_ / "shared" / "real.ini";
  // WriteBytes also makes the shared folder, so the link has a real target.
  WriteBytes(real, "");
  fs::create_directories(SettingsPath().parent_path());
  fs::create_symlink(real, SettingsPath());
  WriteSettingsFile("Current", Changed());
  EXPECT_TRUE(fs::is_symlink(SettingsPath()));
  EXPECT_EQ(ReadSettingsFile("Current", {}), Changed());
  // Both paths read the same bytes, which holds only if the target itself was written.
  EXPECT_EQ(ReadBytes(real), ReadBytes(SettingsPath()));
}

// A settings file that cannot be written costs nothing but a notice: the
// settings go on in memory, every later read gets them, and the trouble is
// said once however often the program writes.
TEST_F(SettingsFileTest, AFailedWriteIsSaidOnceAndTheSettingsLiveOnInMemory) {
  const std::string path = SettingsPath().string();
  // The exact wording of the one notice a blocked write gives.
  const std::string notice = "Unable to write to " + path +
                             ".  The settings stay in force until the program ends, but are not "
                             "kept.";
  struct Case {
    const char* name;
    fs::path blocker;  // made a file or folder where the writer needs the other
    bool asFolder;
  };
  const Case cases[] = {
      {"settings folder is a file", documents_ / "Horvane", false},
      {"documents folder is a file", documents_, false},
      {"settings file is a folder", SettingsPath(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The notice is said once per run, so without forgetting it the second and third cases would
    // see none. The held memory is also reset, so each case starts as a fresh run does.
    ForgetSettingsNotices();
    ForgetSettingsHeldInMemory();
    // Clears away the blocker of the case before.
    fs::remove_all(documents_);
    if (c.asFolder) {
      fs::create_directories(c.blocker);
    } else {
      WriteBytes(c.blocker, "not a folder");
    }
    WriteSettingsFile("Current", Changed());
    // The failed write keeps the settings in memory, and later reads and line reads are answered
    // from there.
    EXPECT_TRUE(SettingsHeldInMemory("Current"));
    EXPECT_EQ(ReadSettingsFile("Current", {}), Changed());
    EXPECT_EQ(ReadSettingsFileLines("Current"), SettingsToIniLines(Changed()));
    // A document's lines put in place of the file live on the same way.
    WriteSettingsFileLines("Current", {"[Settings]", "Rounding=2"});
    EXPECT_EQ(ReadSettingsFile("Current", {}).Rounding, 2);
    // Writing the defaults while still blocked replaces the held copy, so the memory follows the
    // latest write and not the first.
    WriteSettingsFile("Current", TCurrentSettings{});
    EXPECT_EQ(ReadSettingsFile("Current", {}), TCurrentSettings{});
    const std::vector<std::string> said = SettingsNoticesSoFar();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), notice);
    // Three failed writes give one notice.
    EXPECT_EQ(std::count(said.begin(), said.end(), notice), 1);
    // The blocker is left as it was: the writer neither removes nor replaces it.
    EXPECT_EQ(fs::is_directory(c.blocker), c.asFolder);

    // Once the way is clear, the next write reaches the file and the
    // memory lets go.
    fs::remove_all(documents_);
    // With the way clear, this write makes the missing folders again and the file is written.
    WriteSettingsFile("Current", Changed());
    EXPECT_FALSE(SettingsHeldInMemory("Current"));
    // 12 bytes is the header with its CR LF.
    EXPECT_EQ(ReadBytes(SettingsPath()).substr(0, 12), "[Settings]\r\n");
    EXPECT_EQ(ReadSettingsFile("Current", {}), Changed());
  }
}

// A value the document check would refuse is read as its default, said
// once in plain words, and never passed on: the lines a document gets
// hold the default instead.
TEST_F(SettingsFileTest, ValuesThatBreakTheRulesAreReadAsDefaultsAndSaidOnce) {
  const std::string path = SettingsPath().string();
  // Font text used further down, where it is expected to read as DialogFont().
  const std::string font = "MS Sans Serif:-2147483640:-11:0:8: : ";
  struct Case {
    std::string line;
    std::string said;   // after the path and ": "
    std::string sound;  // the line as a document gets it
  };
  // 99 and -1 fall outside 0 to 8, and "true" and "yes" are not numbers. The tab is shown as \x09,
  // so the notice stays one readable line. 10000 points lies outside 4 to 96, and "red" stands
  // where the colour number goes.
  const Case cases[] = {
      {"Rounding=99", "Rounding=99 is not a rounding (0 to 8); no rounding is used.", "Rounding=0"},
      {"Rounding=-1", "Rounding=-1 is not a rounding (0 to 8); no rounding is used.", "Rounding=0"},
      {"Clock24=true", "Clock24=true is not a number; the 12-hour clock is used.", "Clock24=0"},
      {"ToolTips=yes", "ToolTips=yes is not a number; tool-tip hints are shown.", "ToolTips=1"},
      {"FieldFont=MS Sans\tSerif:-2147483640:-11:0:8: : ",
       "FieldFont=MS Sans\\x09Serif:-2147483640:-11:0:8: : holds a control character; the "
       "standard font is used.",
       "FieldFont=" + FontToText(DialogFont())},
      {"CaptionFont=Arial:0:-13333:0:10000: : ",
       "CaptionFont=Arial:0:-13333:0:10000: : has a size of 10000 points, not 4 to 96; the "
       "standard font is used.",
       "CaptionFont=" + FontToText(DialogFont())},
      {"PrinterFont=MS Sans Serif:red:-11:0:8: : ",
       "PrinterFont=MS Sans Serif:red:-11:0:8: : is not a font "
       "(face:colour:height:pitch:size:bold:italic); the standard font is used.",
       "PrinterFont=" + FontToText(DialogFont())},
  };
  TCurrentSettings current;
  // Every font starts as "Picked". A font left alone then shows it was carried over from the
  // settings passed in, and a faulty one shows it was replaced by the standard font.
  current.PrinterFont.Face = current.CaptionFont.Face = current.FieldFont.Face = "Picked";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ForgetSettingsNotices();
    // EntryUnits=0 is a sound line before the faulty one, showing that one bad value does not stop
    // the rest from being read.
    WriteBytes(SettingsPath(), "[Settings]\r\nEntryUnits=0\r\n" + c.line + "\r\n");
    TCurrentSettings expected;
    expected.PrinterFont = current.PrinterFont;
    expected.CaptionFont = current.CaptionFont;
    expected.FieldFont = current.FieldFont;
    expected.EntryUnits = false;
    if (c.line.starts_with("PrinterFont")) expected.PrinterFont = DialogFont();
    if (c.line.starts_with("CaptionFont")) expected.CaptionFont = DialogFont();
    if (c.line.starts_with("FieldFont")) expected.FieldFont = DialogFont();
    EXPECT_EQ(ReadSettingsFile("Current", current), expected);
    // Only the faulty line is rewritten, to the text of its default; the header and the sound line
    // pass as they are.
    EXPECT_EQ(ReadSettingsFileLines("Current"), (Lines{"[Settings]", "EntryUnits=0", c.sound}));
    // The file is read once more, after its lines were read as well.
    EXPECT_EQ(ReadSettingsFile("Current", current), expected);
    // Two reads and a line read give exactly one notice, prefixed with the path and ": ".
    EXPECT_EQ(SettingsNoticesSoFar(), std::vector<std::string>{path + ": " + c.said});
  }
  // Sound values say nothing; a font too short to decode leaves the font.
  ForgetSettingsNotices();
  // In turn these are a sound font, a font with nothing but a face, a hex number for the clock,
  // and the top rounding. Last comes a bad rounding outside [Settings], which is not checked.
  WriteBytes(SettingsPath(), "[Settings]\r\nFieldFont=" + font +
                                 "\r\nCaptionFont=Arial\r\n"
                                 "Clock24=0x10\r\nRounding=8\r\n[Other]\r\nRounding=99\r\n");
  const TCurrentSettings read = ReadSettingsFile("Current", current);
  EXPECT_EQ(read.FieldFont, DialogFont());
  EXPECT_EQ(read.CaptionFont, current.CaptionFont);
  // 0x10 is taken as a number and gives the 24-hour clock.
  EXPECT_TRUE(read.Clock24);
  EXPECT_EQ(read.Rounding, 8);
  EXPECT_TRUE(SettingsNoticesSoFar().empty());
}

// Only a regular file of at most 64 KiB is a settings file. Anything else
// at the settings file's path, or at the user settings', is said once,
// gives the defaults, is never waited on and never replaced.
TEST_F(SettingsFileTest, WhatIsNoSettingsFileIsSaidOnceAndNeverWaitedOn) {
  const std::string path = SettingsPath().string();
  const std::string userPath = UserSettingsPath();
  struct Case {
    const char* name;
    // Makes the non-file at the given path; it is called for both paths.
    std::function<void(const fs::path&)> make;
    std::string why;
  };
  // A link to /dev/zero counts as a device, so the check follows links. The big file is 12 + 70000
  // = 70012 bytes, past 65536.
  const Case cases[] = {
      {"a pipe", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
       "it is a pipe or a device, not a file"},
      {"a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
       "it is a pipe or a device, not a file"},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "it is a folder"},
      {"a file past 64 KiB",
       [](const fs::path& at) { WriteBytes(at, "[Settings]\r\n" + std::string(70000, ';')); },
       "it is larger than 64 KiB"},
  };
  // A pipe that blocked the start would hang the test: end it instead.
  alarm(60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetSettingsNotices();
    // Both folders are emptied and made again, so the case before leaves nothing behind.
    fs::remove_all(documents_);
    fs::remove_all(fs::path(userPath).parent_path());
    fs::create_directories(SettingsPath().parent_path());
    fs::create_directories(fs::path(userPath).parent_path());
    // The same kind of object stands at both paths.
    c.make(SettingsPath());
    c.make(userPath);

    TCurrentSettings current;
    current.FieldFont.Face = "Picked";
    TCurrentSettings expected;
    expected.FieldFont = current.FieldFont;
    EXPECT_EQ(ReadSettingsFile("Current", current), expected);
    // The line read gives nothing, as it does for a missing file.
    EXPECT_EQ(ReadSettingsFileLines("Current"), std::nullopt);
    // With the user settings unreadable, the data folder comes back as empty text.
    EXPECT_EQ(DataFolder(), "");
    EXPECT_EQ(ReadSettingsFile("Current", current), expected);
    // There is one notice for each path, in the order the reads came, and the second settings read
    // adds none.
    EXPECT_EQ(SettingsNoticesSoFar(),
              (std::vector<std::string>{
                  path + " cannot be read (" + c.why + "); the default settings are used.",
                  userPath + " cannot be read (" + c.why +
                      "); the data folder and the grid's columns take their defaults."}));
    // What it is stays: the settings live on in memory.
    const auto type = fs::symlink_status(SettingsPath()).type();
    WriteSettingsFile("Current", Changed());
    // The write does not replace what stands at the path; the settings are held in memory instead.
    EXPECT_EQ(fs::symlink_status(SettingsPath()).type(), type);
    EXPECT_EQ(ReadSettingsFile("Current", current), Changed());
    // The next case starts with nothing held.
    ForgetSettingsHeldInMemory();
  }
  // Cancels the pending alarm so it cannot end a later test.
  alarm(0);
}

// Lets file writes past `limit` bytes fail with EFBIG while it lives, the
// way a full disk makes them fail.
class FileSizeLimit {
 public:
  // Lowers only the soft limit, so the destructor can raise it back. SIGXFSZ is ignored first
  // because its default action ends the process; with it ignored, a write past the limit fails
  // with EFBIG instead.
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Restores the limit before the handler, so no write can pass the old limit while SIGXFSZ is
  // back at its default.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  // The limits found at construction, which the destructor puts back.
  rlimit saved_{};
  // The SIGXFSZ handler in place before construction.
  sighandler_t oldHandler_;
};

TEST_F(SettingsFileTest, WriteThatRunsOutOfSpaceLeavesTheOldFileWhole) {
  // A first write at full size, with no limit, gives the file to compare against.
  WriteSettingsFile("Current", TCurrentSettings{});
  const std::string before = ReadBytes(SettingsPath());
  {
    // 64 bytes is less than a settings file needs, so both writes below fail part way.
    FileSizeLimit limit(64);
    WriteSettingsFile("Current", Changed());
    WriteSettingsFileLines("Current", SettingsToIniLines(Changed()));
  }
  // The old file is whole, byte for byte.
  EXPECT_EQ(ReadBytes(SettingsPath()), before);
  // Reads come from memory and give the failed write's settings.
  EXPECT_EQ(ReadSettingsFile("Current", {}), Changed());
  // Two failed writes give one notice.
  EXPECT_EQ(SettingsNoticesSoFar().size(), 1u);
  // No partial file is left beside the settings file.
  EXPECT_EQ(std::distance(fs::directory_iterator(documents_ / "Horvane"), fs::directory_iterator()),
            1);
}

// Lines are written as given, each ended with CR LF, the empty line included, and come back
// unchanged.
TEST_F(SettingsFileTest, LinesWrittenAsTheyComeAndReadBack) {
  const Lines lines = {"[Settings]", "Rounding=2", "", "[Other]", "X=y"};
  WriteSettingsFileLines("Current", lines);
  EXPECT_EQ(ReadBytes(SettingsPath()), "[Settings]\r\nRounding=2\r\n\r\n[Other]\r\nX=y\r\n");
  EXPECT_EQ(ReadSettingsFileLines("Current"), lines);

  // No lines give an empty file: every default, the fonts left as they were.
  WriteSettingsFileLines("Current", {});
  // No lines give zero bytes, not a lone line end.
  EXPECT_EQ(ReadBytes(SettingsPath()), "");
  // An empty file gives an empty list, not the nothing of a missing file.
  EXPECT_EQ(ReadSettingsFileLines("Current"), Lines{});
  TCurrentSettings current = Changed();
  TCurrentSettings expected;
  expected.FieldFont = current.FieldFont;
  // Of the fonts, Changed alters only FieldFont, so the expectation copies just that one.
  EXPECT_EQ(ReadSettingsFile("Current", current), expected);
}

}  // namespace
}  // namespace horvane
