// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TKeptLines: time lines an undo step holds, packed as tightly as the
// table itself holds them.
//
// A step may hold a whole pay period (Clear, New), so a line costs its
// record number, its elapsed time and the bytes of its three texts, with a
// length byte each; not the room of three strings. Lines come back as
// TTimeLine values, in the order they were added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "data/TimeLine.h"

namespace horvane {

class TKeptLines {
 public:
  // Raises std::length_error for a text longer than 255 bytes (the table's
  // fields are far shorter) and for an elapsed time outside 32 bits.
  void Add(const TTimeLine& line);
  std::size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The bytes the lines take, room held back by the buffer included.
  std::size_t Bytes() const { return bytes_.capacity(); }
  // The same, less what the object itself holds (a few lines' bytes fit
  // inside it without a heap block).
  std::size_t HeapBytes() const;
  // Gives back the room the buffer grew beyond the lines.
  void Shrink() { bytes_.shrink_to_fit(); }

  // Hands `visit` each line, in the order they were added (the value lives
  // for the call only).
  void ForEach(const std::function<void(const TTimeLine&)>& visit) const;

 private:
  std::string bytes_;
  std::size_t count_ = 0;
};

}  // namespace horvane
