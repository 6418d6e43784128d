// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor for saving and opening a document: one memcpy of the document's
// bytes, one write of them to a file and one read back. No engine can save
// and open the same bytes with less work.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace horvane::bench {

class RawFileBaseline {
 public:
  // Works on `bytes` bytes of arbitrary content.
  explicit RawFileBaseline(std::size_t bytes);

  // memcpy of the content into the output buffer, then one write.
  void Save(const std::string& path);
  // One read of the whole file into the input buffer.
  void Open(const std::string& path);

  // True when the bytes read back are the bytes saved.
  bool RoundTripped() const { return input_ == content_; }

 private:
  std::vector<char> content_;
  std::vector<char> output_;
  std::vector<char> input_;
};

}  // namespace horvane::bench
