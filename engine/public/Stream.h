// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TStream: the byte stream interface that table images and blob contents
// move through, and TMemoryStream, a stream over a growing byte buffer.
//
// A stream has a size and a position; Read and Write work at the position
// and advance it by what they moved. Seek origins are numbered as the
// engine's callers number them: 0 from the start, 1 from the current
// position, 2 from the end (size + offset).

#include <cstdint>
#include <span>
#include <vector>

namespace horvane::engine {

inline constexpr int soFromBeginning = 0;
inline constexpr int soFromCurrent = 1;
inline constexpr int soFromEnd = 2;

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes; answers the bytes read (0 at the end).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  // Writes count bytes; answers the bytes written.
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Answers the new position.
  virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;
  // The stream's size; by default found by seeking to the end and back.
  virtual std::int64_t GetSize();
  // A writer about to write `count` bytes at the position, in pieces, may
  // say so first: a stream that grows its storage can then make room once.
  // Changes nothing that can be read.
  virtual void ExpectWrite(std::int64_t count) { (void)count; }
  // All GetSize() bytes in one piece of memory, when the stream holds them
  // so: what reading from position 0 to the end would deliver. Null
  // otherwise. Valid until the stream is written to or goes.
  virtual const std::uint8_t* Contents() { return nullptr; }

  std::int64_t GetPosition() { return Seek(0, soFromCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, soFromBeginning); }
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::span<const std::uint8_t> bytes)
      : bytes_(bytes.begin(), bytes.end()) {}

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Positions are clamped at 0; a position past the end is allowed and the
  // next write fills the gap with zeros.
  std::int64_t Seek(std::int64_t offset, int origin) override;
  std::int64_t GetSize() override { return static_cast<std::int64_t>(bytes_.size()); }
  const std::uint8_t* Contents() override { return bytes_.data(); }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  // Cuts or extends (with zeros); the position stays.
  void SetSize(std::int64_t size);
  void Clear();

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t position_ = 0;
};

}  // namespace horvane::engine
