// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Cutting a text short so that it fits a width, for texts that would run
// into their neighbours on the page.
#pragma once

#include <functional>
#include <string>

namespace horvane::print {

// Measures a UTF-8 text in the report's pixels.
using TTextMeasure = std::function<double(const std::string& text)>;

// `text` (UTF-8) when `width` says it fits in `room`; else as many of its
// first characters as fit followed by "…", blanks before the "…" dropped;
// "…" alone when not even one character fits.
std::string ElideToWidth(const std::string& text, double room, const TTextMeasure& width);

}  // namespace horvane::print
