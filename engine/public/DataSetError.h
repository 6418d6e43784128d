// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Errors of the dataset layer (table components and field objects).
//
// The engine's own failures travel as EEngineError with their numbered
// messages; misuse of a dataset (posting while browsing, a field name the
// table does not have, an index that fits no field list) is reported with
// the plain message texts of the dataset layer instead.

#include <stdexcept>
#include <string>

namespace horvane::engine {

class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

// Fills the first "%s" of `format` with `argument`.
inline std::string FormatDataSetMessage(const std::string& format, const std::string& argument) {
  const auto at = format.find("%s");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + argument + format.substr(at + 2);
}

[[noreturn]] inline void RaiseDataSetError(const std::string& message) {
  throw EDatabaseError(message);
}

[[noreturn]] inline void RaiseDataSetError(const std::string& format, const std::string& argument) {
  throw EDatabaseError(FormatDataSetMessage(format, argument));
}

}  // namespace horvane::engine
