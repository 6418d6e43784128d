// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The data folder: the folder of the last document saved or opened, kept
// per user apart from the settings file, with the settings folder standing
// in while nothing is recorded.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempHome.h"
#include "settings/UserSettings.h"

namespace horvane {
namespace {

class DataFolderTest : public TempHome {};

TEST_F(DataFolderTest, WithNothingRecordedTheSettingsFolderIsMadeAndUsed) {
  const std::string folder = DataFolder();
  EXPECT_EQ(folder, (documents_ / "Horvane").string() + "/");
  EXPECT_TRUE(std::filesystem::is_directory(documents_ / "Horvane"));
  // Asking records nothing.
  EXPECT_FALSE(std::filesystem::exists(UserSettingsPath()));
}

TEST_F(DataFolderTest, RecordedFolderComesBackWithItsSlashAndKeepsTheGridLayout) {
  ASSERT_TRUE(WriteUserSetting(kGridLayoutKey, kGridLayoutValue, "a;;b"));
  const std::string elsewhere = (root_ / "pay periods").string();
  SetDataFolder(elsewhere);
  // Read back from the file, as the next start reads it.
  EXPECT_EQ(DataFolder(), elsewhere + "/");
  SetDataFolder(elsewhere + "/2026/");
  EXPECT_EQ(DataFolder(), elsewhere + "/2026/");
  std::string layout;
  EXPECT_EQ(ReadUserSetting(kGridLayoutKey, kGridLayoutValue, layout), TUserSettingRead::Read);
  EXPECT_EQ(layout, "a;;b");
  const std::string file = ReadBytes(UserSettingsPath());
  EXPECT_NE(file.find("[SOFTWARE\\Horvane]"), std::string::npos) << file;
}

TEST_F(DataFolderTest, EmptyRecordFallsBackToTheSettingsFolder) {
  ASSERT_TRUE(WriteUserSetting(kProgramKey, kDataFolderValue, ""));
  EXPECT_EQ(DataFolder(), (documents_ / "Horvane").string() + "/");
}

TEST_F(DataFolderTest, UnreadableUserSettingsGiveNoFolderAndAreNotReplaced) {
  // A folder where the file should be cannot be read, even by root.
  std::filesystem::create_directories(UserSettingsPath());
  EXPECT_EQ(DataFolder(), "");
  SetDataFolder((root_ / "x").string());
  EXPECT_TRUE(std::filesystem::is_directory(UserSettingsPath()));
  EXPECT_EQ(DataFolder(), "");
}

}  // namespace
}  // namespace horvane
