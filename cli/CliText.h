// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pieces of the tool's text tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/CurrentSettings.h"

namespace horvane::cli {

// `text` (UTF-8) followed by blanks up to `width` characters: one column
// of a table whatever the bytes of its characters.
std::string PaddedColumn(const std::string& text, std::size_t width);

// The text of an exact duration in the result units of `settings`.
std::string DurationText(std::int64_t ms, const TCurrentSettings& settings);

}  // namespace horvane::cli
