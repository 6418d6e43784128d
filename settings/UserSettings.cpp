// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/UserSettings.h"

#include <filesystem>
#include <system_error>

#include "settings/IniCodec.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsNotices.h"
#include "settings/TextFile.h"

namespace horvane {

// When ConfigFolder is empty this is the relative path "Horvane/UserSettings.ini".
std::string UserSettingsPath() {
  return ConfigFolder() + "Horvane/UserSettings.ini";
}

// `value` is set only on Read. Missing covers both a file that is not there and a file without
// this name in this section.
TUserSettingRead ReadUserSetting(std::string_view key, std::string_view name, std::string& value) {
  std::string bytes;
  std::string why;
  const std::string path = UserSettingsPath();
  switch (ReadWholeFile(path, bytes, &why)) {
    case TFileRead::Missing:
      return TUserSettingRead::Missing;
    case TFileRead::Unreadable:
      NoteSettingsProblem(path + " cannot be read (" + why +
                          "); the data folder and the grid's columns take their defaults.");
      return TUserSettingRead::Unreadable;
    case TFileRead::Read:
      break;
  }
  const std::optional<std::string> found = ReadIniString(SplitFileLines(bytes), key, name);
  if (!found) return TUserSettingRead::Missing;
  value = *found;
  return TUserSettingRead::Read;
}

// A missing file leaves `bytes` empty, so the new file holds only this setting. A failure to make
// the folder is ignored here; ReplaceFile then fails and the answer is false.
bool WriteUserSetting(std::string_view key, std::string_view name, std::string_view value) {
  const std::string path = UserSettingsPath();
  std::string bytes;
  // A file that cannot be read is not replaced: it holds more than this.
  if (ReadWholeFile(path, bytes) == TFileRead::Unreadable) return false;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  return ReplaceFile(path, JoinFileLines(WithIniString(SplitFileLines(bytes), key, name, value)));
}

// An unreadable file gives an empty folder. A missing or empty setting gives the settings folder,
// which SettingsFolder(true) creates.
std::string DataFolder() {
  std::string folder;
  switch (ReadUserSetting(kProgramKey, kDataFolderValue, folder)) {
    case TUserSettingRead::Unreadable:
      return {};
    case TUserSettingRead::Read:
      if (!folder.empty()) return folder;
      break;
    case TUserSettingRead::Missing:
      break;
  }
  return SettingsFolder(true);
}

// An empty folder is written as an empty value, which DataFolder reads as the settings folder.
void SetDataFolder(const std::string& folder) {
  std::string withSlash = folder;
  if (!withSlash.empty() && withSlash.back() != '/') withSlash += '/';
  WriteUserSetting(kProgramKey, kDataFolderValue, withSlash);
}

}  // namespace horvane
