// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/FilePath.h"

namespace horvane {

// "/home/ann/pay.hvn" gives "/home/ann", "pay.hvn" gives "." and "/pay.hvn" gives "/", as its
// slash is at 0.
std::string FolderOfPath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A path ending in "/" gives an empty name.
std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace horvane
