// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/EmployeeId.h"

#include <algorithm>

namespace horvane {

// Only ' ' counts as a blank, so tabs stay: "  A7 " gives first 2 and last 3 and keeps "A7"; an
// empty or all-blank ID gives the empty text.
std::string TrimEmployeeId(std::string_view id) {
  const std::size_t first = id.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(id.substr(first, id.find_last_not_of(' ') - first + 1));
}

std::string EmployeeIdProblem(std::string_view id) {
  if (id.size() > kMaxEmployeeIdLength) {
    return "the ID has " + std::to_string(id.size()) + " characters, more than the " +
           std::to_string(kMaxEmployeeIdLength) + " an employee ID can hold";
  }
  if (!id.empty() && (id.front() == ' ' || id.back() == ' ')) {
    return "the ID begins or ends with a blank";
  }
  // The byte is read as unsigned, so Windows-1252 letters from 0x80 up pass even where char is
  // signed.
  if (std::any_of(id.begin(), id.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return "the ID holds a line break, a tab or another control character";
  }
  return {};
}

}  // namespace horvane
