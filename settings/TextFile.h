// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Small text files read whole and replaced in one step.
//
// The settings files are short; they are read at once and written by a
// new file beside the old one, renamed over it when complete, so that a
// failed write (a full disk, a folder without access) leaves the earlier
// file whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace horvane {

enum class TFileRead { Missing, Unreadable, Read };

// A settings file is a page of text; anything larger is something else.
inline constexpr std::size_t kMaxSettingsFileSize = 64 * 1024;

// Reads the file at `path` into `bytes` (left empty unless Read). Only a
// regular file of at most `limit` bytes is read; a folder, a pipe, a
// device or a larger file is Unreadable, and the reason goes to `why` (a
// clause such as "it is a pipe or a device, not a file"). Opening never
// waits, so a pipe with no writer cannot stop the program.
TFileRead ReadWholeFile(const std::string& path, std::string& bytes, std::string* why = nullptr,
                        std::size_t limit = kMaxSettingsFileSize);

// Lines as the settings files may hold them: any of the three line ends,
// and nothing after a NUL byte.
std::vector<std::string> SplitFileLines(std::string_view bytes);

// The lines, each followed by CR LF.
std::string JoinFileLines(const std::vector<std::string>& lines);

// Puts `bytes` in place of the file at `target` as ReplaceFileContents
// does: a new file beside it renamed over it, a symbolic link kept and the
// file it names replaced. False, with the target as it was, when any step
// fails.
bool ReplaceFile(const std::string& target, const std::string& bytes);

}  // namespace horvane
