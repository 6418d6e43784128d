// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/TextLines.h"

namespace horvane {

std::string JoinTextLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    // CR LF follows every line, the last included, so {"a", ""} gives "a\r\n\r\n", which
    // SplitTextLines turns back into the same two lines.
    out += "\r\n";
  }
  return out;
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  // Everything from the first NUL byte on is ignored.
  if (const auto nul = bytes.find('\0'); nul != std::string_view::npos)
    bytes = bytes.substr(0, nul);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    // A CR directly followed by LF ends one line: "a\r\nb" gives "a", "b", while "a\n\rb" gives
    // "a", "", "b".
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

}  // namespace horvane
