// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// `horvane --help` and `horvane --version`: answered on the terminal before
// any window exists, so they work without a desktop.
#pragma once

#include <ostream>

namespace horvane::app {

// True when the first argument asks for the usage or the version, which
// have then been written to `out`. Any other first argument is left to the
// window (a document to open, or nothing).
bool AnswerInfoOption(int argc, const char* const* argv, std::ostream& out);

}  // namespace horvane::app
