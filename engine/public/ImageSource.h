// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A table image that can be read at any place, such as a document file on
// disk. Installing one (TEngineTable::LoadFromSource) reads each part
// straight into the table's own files, so the image is never held whole in
// a buffer of its own on the way.

#include <cstdint>

namespace horvane::engine {

class TImageSource {
 public:
  virtual ~TImageSource() = default;
  // The bytes offered: the image and whatever follows it.
  virtual std::int64_t Size() = 0;
  // Copies `count` bytes at `offset` (within Size()) to `out`; false when
  // they could not be read, and the install then stops with 9217.
  virtual bool ReadAt(std::int64_t offset, std::uint8_t* out, std::int64_t count) = 0;
};

}  // namespace horvane::engine
