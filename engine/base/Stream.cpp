// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/Stream.h"

#include <algorithm>
#include <cstring>

namespace horvane::engine {

// Measures the size by seeking to the end and then back to the position it started from, so the
// stream is left where it was. Any stream whose Seek reports positions can use it.
std::int64_t TStream::GetSize() {
  const std::int64_t position = Seek(0, soFromCurrent);
  const std::int64_t size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t size = GetSize();
  // Nothing is read when the count is zero or less, or when the position is at or past the end,
  // and the position then stays where it was.
  if (count <= 0 || position_ >= size) return 0;
  // Clips the read to what is left. Example: size 10, position 7, count 5 copies 3 bytes and
  // leaves the position at 10.
  const std::int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  const std::int64_t end = position_ + count;
  // Writing past the end grows the buffer to the new end. Any gap between the old size and the
  // position is zero-filled by the resize.
  if (end > GetSize()) bytes_.resize(static_cast<std::size_t>(end));
  std::memcpy(bytes_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, int origin) {
  std::int64_t base = 0;
  if (origin == soFromCurrent) base = position_;
  if (origin == soFromEnd) base = GetSize();
  // The position is kept at 0 or more but is not limited to the size, so a seek past the end is
  // allowed and a later Write fills the gap.
  position_ = std::max<std::int64_t>(0, base + offset);
  return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
  // A negative size becomes 0. The position is left alone and may now lie past the end, where Read
  // returns 0.
  bytes_.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
}

void TMemoryStream::Clear() {
  bytes_.clear();
  // Releases the capacity as well as the contents.
  bytes_.shrink_to_fit();
  position_ = 0;
}

}  // namespace horvane::engine
