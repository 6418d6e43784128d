// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/DocumentName.h"

namespace horvane {

std::string DocumentNameFromPath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // Only '/' separates folders; a path without one is taken whole as the file name.
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The cut is at the first dot: "pay.period.hvn" gives "pay", and a name that begins with "."
  // becomes empty.
  if (const auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

std::string CaptionForDocument(const std::string& documentName) {
  return documentName.empty() ? std::string("Horvane") : "Horvane - " + documentName;
}

}  // namespace horvane
