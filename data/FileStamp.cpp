// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/FileStamp.h"

#include <sys/stat.h>

namespace horvane {

std::optional<TFileStamp> StampOfFile(const std::string& path) {
  struct stat info {};
  // An empty path is refused without a call; stat follows links, and any failure, such as a
  // missing file or a refused search, gives nothing.
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  TFileStamp stamp;
  stamp.Device = static_cast<std::uint64_t>(info.st_dev);
  stamp.Inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.Size = static_cast<std::int64_t>(info.st_size);
  // Seconds and nanoseconds both count, so two writes within one second can still give different
  // stamps.
  stamp.ModifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  stamp.ModifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return stamp;
}

}  // namespace horvane
