// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Small text files read whole and replaced in one step.
//
// The settings files are short; they are read at once and written by a
// new file beside the old one, renamed over it when complete, so that a
// failed write (a full disk, a folder without access) leaves the earlier
// file whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace horvane {

enum class TFileRead { Missing, Unreadable, Read };

// Reads the regular file at `path` into `bytes` (left empty unless Read).
TFileRead ReadWholeFile(const std::string& path, std::string& bytes);

// Lines as the settings files may hold them: any of the three line ends,
// and nothing after a NUL byte.
std::vector<std::string> SplitFileLines(std::string_view bytes);

// The lines, each followed by CR LF.
std::string JoinFileLines(const std::vector<std::string>& lines);

// Writes `bytes` to a new file beside `target` and renames it over the
// target; a symbolic link stays and the file it names is replaced. False,
// with the target as it was, when any step fails.
bool ReplaceFile(const std::string& target, const std::string& bytes);

}  // namespace horvane
