// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/LoginName.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace horvane::print {

std::string LoginName() {
  if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name != nullptr) {
    return entry->pw_name;
  }
  // Containers often run under an ID the user database does not list.
  for (const char* name : {"USER", "LOGNAME"}) {
    if (const char* value = std::getenv(name); value != nullptr) return value;
  }
  return {};
}

}  // namespace horvane::print
