// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/KeptLines.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace horvane {
namespace {

// The value's bytes in the machine's own order, read back only by GetI32 in ForEach.
void PutI32(std::string& bytes, std::int32_t value) {
  char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  bytes.append(raw, sizeof raw);
}

// memcpy because a record that follows a text starts at any offset, where a direct int32 read
// could be misaligned.
std::int32_t GetI32(const char*& at) {
  std::int32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

void PutText(std::string& bytes, const std::string& text) {
  // One length byte per text, which is why Add refuses texts above 255 bytes before any call here.
  bytes.push_back(static_cast<char>(static_cast<unsigned char>(text.size())));
  bytes.append(text);
}

void GetText(const char*& at, std::string& text) {
  const std::size_t size = static_cast<unsigned char>(*at++);
  text.assign(at, size);
  at += size;
}

}  // namespace

void TKeptLines::Add(const TTimeLine& line) {
  for (const std::string* text : {&line.Employee, &line.Start, &line.Stop}) {
    // Every check runs before a byte is appended, so a throw leaves the buffer and the count as
    // they were.
    if (text->size() > std::numeric_limits<unsigned char>::max()) {
      throw std::length_error("A time line's text is too long to keep for undo.");
    }
  }
  if (line.ElapsedMs < std::numeric_limits<std::int32_t>::min() ||
      line.ElapsedMs > std::numeric_limits<std::int32_t>::max()) {
    throw std::length_error("A time line's elapsed time is too large to keep for undo.");
  }
  // A record is 8 bytes of numbers, three length bytes and the texts: "E1", "08:00", "17:00" take
  // 8 + 3 + 12 = 23 bytes.
  PutI32(bytes_, line.RecordNumber);
  PutI32(bytes_, static_cast<std::int32_t>(line.ElapsedMs));
  PutText(bytes_, line.Employee);
  PutText(bytes_, line.Start);
  PutText(bytes_, line.Stop);
  ++count_;
}

std::size_t TKeptLines::HeapBytes() const {
  const auto* inside = reinterpret_cast<const char*>(&bytes_);
  // A short string keeps its bytes inside the object, so its data pointer falls within the object
  // and no heap block exists; otherwise the capacity plus the terminating zero.
  const bool local = bytes_.data() >= inside && bytes_.data() < inside + sizeof bytes_;
  return local ? 0 : bytes_.capacity() + 1;
}

void TKeptLines::ForEach(const std::function<void(const TTimeLine&)>& visit) const {
  // One value is reused, so its strings keep their room from line to line.
  TTimeLine line;
  const char* at = bytes_.data();
  for (std::size_t i = 0; i < count_; ++i) {
    line.RecordNumber = GetI32(at);
    line.ElapsedMs = GetI32(at);
    GetText(at, line.Employee);
    GetText(at, line.Start);
    GetText(at, line.Stop);
    visit(line);
  }
}

}  // namespace horvane
