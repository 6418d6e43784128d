// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/SameFile.h"

#include <sys/stat.h>

namespace horvane {

bool WouldReplaceInput(const std::string& output, const std::string& input) {
  if (output.empty() || input.empty()) return false;
  struct stat out {
  }, in{};
  // stat follows links, so a link to the input and the input agree.
  return ::stat(output.c_str(), &out) == 0 && ::stat(input.c_str(), &in) == 0 &&
         out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

}  // namespace horvane
