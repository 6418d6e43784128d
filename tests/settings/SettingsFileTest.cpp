// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings file on disk, in a temporary home folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "settings/IniCodec.h"
#include "settings/SettingsFile.h"

namespace horvane {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class SettingsFileTest : public TempHome {
 protected:
  fs::path SettingsPath() const { return documents_ / "Horvane" / "Current.ini"; }
};

TCurrentSettings Changed() {
  TCurrentSettings values;
  values.FieldFont.Face = "Courier New";
  values.FieldFont.Bold = true;
  values.Clock24 = true;
  values.ToolTips = false;
  values.Rounding = 8;
  return values;
}

TEST_F(SettingsFileTest, DocumentsFolderComesFromTheEnvironmentThenUserDirsThenHome) {
  const std::string home = (root_ / "home").string();
  struct Case {
    const char* name;
    std::optional<std::string> environment;
    std::optional<std::string> userDirs;  // content of user-dirs.dirs
    std::string folder;
  };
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
  const fs::path userDirs = root_ / "home" / ".config" / "user-dirs.dirs";
  for (const Case& c : cases) {
    SetVariable("XDG_DOCUMENTS_DIR", c.environment);
    fs::remove(userDirs);
    if (c.userDirs) WriteBytes(userDirs, *c.userDirs);
    EXPECT_EQ(DocumentsFolder(), c.folder) << c.name;
  }
  SetVariable("XDG_DOCUMENTS_DIR", std::nullopt);
  SetVariable("XDG_CONFIG_HOME", (root_ / "cfg").string());
  WriteBytes(root_ / "cfg" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromConfigHome\"\n");
  EXPECT_EQ(DocumentsFolder(), home + "/FromConfigHome/");
}

TEST_F(SettingsFileTest, FolderIsCreatedWithItsParentsOnlyWhenAsked) {
  const std::string expected = documents_.string() + "/Horvane/";
  EXPECT_EQ(SettingsFolder(false), expected);
  EXPECT_FALSE(fs::exists(documents_));
  EXPECT_EQ(SettingsFolder(true), expected);
  EXPECT_TRUE(fs::is_directory(documents_ / "Horvane"));
  EXPECT_EQ(SettingsFilePath("Current", false), expected + "Current.ini");
}

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndIsNotCreated) {
  TCurrentSettings current;
  current.PrinterFont.Face = "Kept";
  current.Rounding = 4;
  TCurrentSettings expected;
  expected.PrinterFont = current.PrinterFont;
  EXPECT_EQ(ReadSettingsFile("Current", current), expected);
  EXPECT_EQ(ReadSettingsFileLines("Current"), std::nullopt);
  EXPECT_FALSE(fs::exists(documents_));
}

TEST_F(SettingsFileTest, WriteThenReadGivesBackTheSettingsInCrLfLines) {
  WriteSettingsFile("Current", Changed());
  const std::string bytes = ReadBytes(SettingsPath());
  EXPECT_EQ(bytes.substr(0, 24), "[Settings]\r\nPrinterFont=");
  EXPECT_TRUE(bytes.ends_with("\r\nToolTips=0\r\nRounding=8\r\n"));
  EXPECT_EQ(bytes.find('\n', 0), bytes.find("\r\n", 0) + 1);
  EXPECT_EQ(ReadSettingsFile("Current", TCurrentSettings{}), Changed());
  EXPECT_EQ(ReadSettingsFileLines("Current"), SettingsToIniLines(Changed()));
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(documents_ / "Horvane"), fs::directory_iterator()),
            1);
}

TEST_F(SettingsFileTest, ReadsEveryLineEndAndStopsAtNul) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"[Settings]\nClock24=1\nRounding=2", {"[Settings]", "Clock24=1", "Rounding=2"}},
      {"[Settings]\rClock24=1\r\rRounding=2\r", {"[Settings]", "Clock24=1", "", "Rounding=2"}},
      {std::string("[Settings]\r\nClock24=1\r\nRound\0ing=2\r\n", 36),
       {"[Settings]", "Clock24=1", "Round"}},
  };
  for (const Case& c : cases) {
    WriteBytes(SettingsPath(), c.bytes);
    EXPECT_EQ(ReadSettingsFileLines("Current"), c.lines);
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
  EXPECT_EQ(lines[3], "Rounding=8");
  EXPECT_EQ(lines.size(), 12u);
  EXPECT_EQ(fs::status(SettingsPath()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SettingsFileTest, WriteThroughALinkReplacesTheLinkedFile) {
  const fs::path real = root_ / "shared" / "real.ini";
  WriteBytes(real, "");
  fs::create_directories(SettingsPath().parent_path());
  fs::create_symlink(real, SettingsPath());
  WriteSettingsFile("Current", Changed());
  EXPECT_TRUE(fs::is_symlink(SettingsPath()));
  EXPECT_EQ(ReadSettingsFile("Current", {}), Changed());
  EXPECT_EQ(ReadBytes(real), ReadBytes(SettingsPath()));
}

TEST_F(SettingsFileTest, FailedWriteRaisesTheMessageWithThePath) {
  const std::string path = SettingsPath().string();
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
    fs::remove_all(documents_);
    if (c.asFolder) {
      fs::create_directories(c.blocker);
    } else {
      WriteBytes(c.blocker, "not a folder");
    }
    try {
      WriteSettingsFile("Current", Changed());
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EIniWriteError& error) {
      EXPECT_EQ(std::string(error.what()), "Unable to write to " + path) << c.name;
      EXPECT_EQ(error.Path(), path) << c.name;
    }
    EXPECT_THROW(WriteSettingsFileLines("Current", {"[Settings]"}), EIniWriteError) << c.name;
  }
}

// Lets file writes past `limit` bytes fail with EFBIG while it lives, the
// way a full disk makes them fail.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

TEST_F(SettingsFileTest, WriteThatRunsOutOfSpaceLeavesTheOldFileWhole) {
  WriteSettingsFile("Current", TCurrentSettings{});
  const std::string before = ReadBytes(SettingsPath());
  {
    FileSizeLimit limit(64);
    EXPECT_THROW(WriteSettingsFile("Current", Changed()), EIniWriteError);
    EXPECT_THROW(WriteSettingsFileLines("Current", SettingsToIniLines(Changed())), EIniWriteError);
  }
  EXPECT_EQ(ReadBytes(SettingsPath()), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(documents_ / "Horvane"), fs::directory_iterator()),
            1);
}

TEST_F(SettingsFileTest, LinesWrittenAsTheyComeAndReadBack) {
  const Lines lines = {"[Settings]", "Rounding=2", "", "[Other]", "X=y"};
  WriteSettingsFileLines("Current", lines);
  EXPECT_EQ(ReadBytes(SettingsPath()), "[Settings]\r\nRounding=2\r\n\r\n[Other]\r\nX=y\r\n");
  EXPECT_EQ(ReadSettingsFileLines("Current"), lines);

  // No lines give an empty file: every default, the fonts left as they were.
  WriteSettingsFileLines("Current", {});
  EXPECT_EQ(ReadBytes(SettingsPath()), "");
  EXPECT_EQ(ReadSettingsFileLines("Current"), Lines{});
  TCurrentSettings current = Changed();
  TCurrentSettings expected;
  expected.FieldFont = current.FieldFont;
  EXPECT_EQ(ReadSettingsFile("Current", current), expected);
}

}  // namespace
}  // namespace horvane
