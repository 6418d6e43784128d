// What an employee ID may be.
//
// The "Employee ID" field holds 25 characters of Windows-1252 text. An ID
// that does not fit, or that holds a control character (which would break
// the employee list a document stores as text lines), is refused where it
// is typed or read, never cut or changed on the way into the store.
#pragma once

#include <cstddef>
#include <string>

namespace horvane {

inline constexpr std::size_t kEmployeeIdLength = 25;

// True when `id` (Windows-1252) fits the field and holds no control
// character. The empty ID (calculator-mode lines) is acceptable.
bool IsAcceptableEmployeeId(const std::string& id);

// `id` without blanks at either end, as the employee box and import take it.
std::string TrimEmployeeId(const std::string& id);

}  // namespace horvane
