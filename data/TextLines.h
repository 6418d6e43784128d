// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Text lines as documents carry them (the employee list, the settings file).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace horvane {

// Every line followed by CR LF, the last one too; no lines give no bytes.
std::string JoinTextLines(const std::vector<std::string>& lines);

// Splits at CR LF, at a lone CR and at a lone LF, and stops at the first NUL
// byte. Every line, an empty one included, becomes an entry; bytes after the
// last line end form a final entry of their own.
std::vector<std::string> SplitTextLines(std::string_view bytes);

}  // namespace horvane
