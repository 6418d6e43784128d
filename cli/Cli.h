// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// horvane-cli: inspect, check, export and import Horvane documents without
// a display, on the program's own data module and document code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace horvane::cli {

// Runs the tool with `args` (the arguments after the program name); output
// goes to `out`, complaints to `err`. Answers the exit code: 0 success, 1
// the input was refused or problems were found, 2 bad usage or a file that
// cannot be read.
int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err);

// The --help text.
std::string UsageText();

}  // namespace horvane::cli
