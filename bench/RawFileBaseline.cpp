// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/RawFileBaseline.h"

#include <cstdint>
#include <cstring>

#include "bench/FileBytes.h"

namespace horvane::bench {

RawFileBaseline::RawFileBaseline(std::size_t bytes)
    : content_(bytes), output_(bytes), input_(bytes) {
  // Content that no page-deduplicating layer could shortcut.
  std::uint32_t x = 0x12345678;
  // A linear congruential step fills each byte from the top eight bits of the state. The fixed
  // seed gives the same content on every construction.
  for (char& c : content_) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
}

void RawFileBaseline::Save(const std::string& path) {
  // The copy into output_ is part of the measured save, so Save pays for one memcpy plus one
  // write.
  std::memcpy(output_.data(), content_.data(), content_.size());
  WriteFileBytes(path, output_.data(), output_.size());
}

void RawFileBaseline::Open(const std::string& path) {
  // Reads exactly content_.size() bytes into input_, which RoundTripped then compares with
  // content_.
  ReadFileBytes(path, input_.data(), input_.size());
}

}  // namespace horvane::bench
