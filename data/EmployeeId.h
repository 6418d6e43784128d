// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Employee IDs as the time table stores them.
//
// The "Employee ID" field holds 25 Windows-1252 characters, and the engine
// would cut a longer text and drop blanks at its end without a word. An ID
// is therefore checked before it reaches the table, and one that would not
// come back exactly as given is refused instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace horvane {

// The size of the "Employee ID" field, in Windows-1252 characters.
inline constexpr std::size_t kMaxEmployeeIdLength = 25;

// `id` without blanks at either end, as the employee box leaves what was
// typed into it.
std::string TrimEmployeeId(std::string_view id);

// Empty when `id` (Windows-1252) is stored exactly as it is; otherwise why
// it cannot be, as a sentence without the ID: it is longer than the field,
// it begins or ends with a blank, or it holds a control character (a zero
// would end the stored text early, a line break would split the employee
// list a document carries).
std::string EmployeeIdProblem(std::string_view id);

}  // namespace horvane
