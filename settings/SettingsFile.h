// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings file on disk: where it lives, reading it, writing it.
//
// The file is "<base name>.ini" in SettingsFolder(); the program passes the
// base name "Current". Reading a missing file gives every default and never
// creates it. Writing replaces the file in one step (a temporary file in
// the same folder renamed over it), so a failed write leaves the previous
// file whole.
//
// The file records the settings; it does not carry them. Only a regular
// file of up to 64 KiB is read, without ever waiting on a pipe; a value in
// it that breaks the rules of SettingsRules.h is read as its default. When
// the file cannot be written (a read-only folder, a full disk, a file that
// is there but cannot be read), the lines it should hold stay in memory for
// the rest of the run and every later read gets them: the settings in force
// go on, a document saved carries them, and nothing fails. Each of these
// troubles is said once (SettingsNotices.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/CurrentSettings.h"

namespace horvane {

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
// unreadable file gives every default; a value that breaks the rules is
// said once and read as its default.
TCurrentSettings ReadSettingsFile(std::string_view baseName, const TCurrentSettings& current);

// Writes the nine settings of `values` under `baseName`, keeping whatever
// else the file held. When it cannot, the lines are held in memory and
// that is said once.
void WriteSettingsFile(std::string_view baseName, const TCurrentSettings& values);

// The file's lines (split at CR LF, lone CR or lone LF, up to any NUL byte)
// with every value that breaks the rules rewritten to its default
// (WithSoundSettings), or nothing when the file does not exist or cannot
// be read. After a failed write, the lines held in memory.
std::optional<std::vector<std::string>> ReadSettingsFileLines(std::string_view baseName);

// Replaces the file with `lines`, each followed by CR LF, creating the
// folder when missing; no lines give an empty file. When it cannot, the
// lines are held in memory and that is said once.
void WriteSettingsFileLines(std::string_view baseName, const std::vector<std::string>& lines);

// True when the settings under `baseName` are held in memory because the
// file could not be written.
bool SettingsHeldInMemory(std::string_view baseName);

// Drops what is held in memory, so that a test starts as a run starts.
void ForgetSettingsHeldInMemory();

}  // namespace horvane
