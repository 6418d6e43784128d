// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Settings of this user on this machine that never travel with a
// document: the data folder and the time card grid's column layout.
//
// They live in one file, "UserSettings.ini" in the Horvane folder of the
// user's configuration folder. Its sections carry the names of the keys
// the program has always used for them ("SOFTWARE\Horvane",
// "Software\Horvane\UserSettings"), its entries the names of their values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace horvane {

inline constexpr std::string_view kProgramKey = "SOFTWARE\\Horvane";
inline constexpr std::string_view kDataFolderValue = "FilePath";
inline constexpr std::string_view kGridLayoutKey = "Software\\Horvane\\UserSettings";
inline constexpr std::string_view kGridLayoutValue = "TrxGrid";

// Where the file lives.
std::string UserSettingsPath();

enum class TUserSettingRead { Missing, Unreadable, Read };

// Reads one value. Missing: no file, no such section or value; Unreadable:
// the file exists but cannot be read (not a regular file, larger than
// 64 KiB, no access), which is said once (SettingsNotices.h). A pipe is
// never waited on.
TUserSettingRead ReadUserSetting(std::string_view key, std::string_view name, std::string& value);

// Writes one value, creating the folder and the file as needed; the rest
// of the file stays. False, with the file as it was, when it cannot.
bool WriteUserSetting(std::string_view key, std::string_view name, std::string_view value);

// The folder of the last document saved or opened, ending with "/"; while
// none is recorded, the settings folder (created when missing). Empty when
// the user settings exist but cannot be read: the dialogs then start
// wherever they start.
std::string DataFolder();

// Records `folder` as the data folder; silently nothing when it cannot.
void SetDataFolder(const std::string& folder);

}  // namespace horvane
