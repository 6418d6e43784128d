// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings file on disk: where it lives, reading it, writing it.
//
// The file is "<base name>.ini" in SettingsFolder(); the program passes the
// base name "Current". Reading a missing file gives every default and never
// creates it. Writing replaces the file in one step (a temporary file in
// the same folder renamed over it), so a failed write leaves the previous
// file whole.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "settings/CurrentSettings.h"

namespace horvane {

// Raised when the settings folder or file cannot be written. The message is
// "Unable to write to " followed by the file's path.
class EIniWriteError : public std::runtime_error {
 public:
  explicit EIniWriteError(const std::string& path);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The user's documents folder, ending with "/": $XDG_DOCUMENTS_DIR when set;
// else XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config), "$HOME" expanded; else ~/Documents. Empty when no home folder
// can be found.
std::string DocumentsFolder();

// The documents folder followed by "Horvane/". With `create` the folder and
// any missing parents are made first; a failure to make them shows up when
// the file is written. Relative to the working directory when the documents
// folder is unknown.
std::string SettingsFolder(bool create);

// The user's configuration folder, ending with "/": $XDG_CONFIG_HOME, else
// ~/.config/. Empty when no home folder can be found.
std::string ConfigFolder();

// SettingsFolder(create) followed by `baseName` and ".ini".
std::string SettingsFilePath(std::string_view baseName, bool createFolder);

// The settings stored under `baseName`, read as SettingsFromIniLines reads
// them: fonts not stored keep their font from `current`. A missing or
// unreadable file gives every default.
TCurrentSettings ReadSettingsFile(std::string_view baseName, const TCurrentSettings& current);

// Writes the nine settings of `values` under `baseName`, keeping whatever
// else the file held. Raises EIniWriteError when it cannot.
void WriteSettingsFile(std::string_view baseName, const TCurrentSettings& values);

// The file's lines (split at CR LF, lone CR or lone LF, up to any NUL byte),
// or nothing when the file does not exist or cannot be read.
std::optional<std::vector<std::string>> ReadSettingsFileLines(std::string_view baseName);

// Replaces the file with `lines`, each followed by CR LF, creating the
// folder when missing; no lines give an empty file. Raises EIniWriteError
// when it cannot.
void WriteSettingsFileLines(std::string_view baseName, const std::vector<std::string>& lines);

}  // namespace horvane
