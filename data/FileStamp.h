// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a file on disk was when the program last read or wrote it.
//
// A document may change under the window: another window or program saves
// it, a copy is put in its place. Its size, its modification time and its
// identity (device and inode, which a copy put in place by a rename does
// not share) are recorded at Open and at Save; a save over the same file
// compares them first, so that another's work is never overwritten
// unseen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace horvane {

struct TFileStamp {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;

  bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file at `path` (through links), or nothing when there is
// no such file.
std::optional<TFileStamp> StampOfFile(const std::string& path);

}  // namespace horvane
