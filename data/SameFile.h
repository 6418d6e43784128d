// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Whether an output would land on one of the files it is made from.
//
// A path names a file by many spellings: "week.hvn", "./week.hvn",
// "sub/../week.hvn", a symbolic link, a second hard link. Comparing the
// texts misses all but the first, so the file system is asked instead:
// two paths name one file when they reach the same device and inode.
// Every command that writes an output from an input (export, import,
// report) asks this one routine before it writes anything.
#pragma once

#include <string>

namespace horvane {

// True when `output` and `input` name one existing file, by any alias.
// False when either is empty or does not exist (a new output replaces
// nothing).
bool WouldReplaceInput(const std::string& output, const std::string& input);

}  // namespace horvane
