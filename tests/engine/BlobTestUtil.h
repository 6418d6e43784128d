// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Blobs stored and damage made to order in a blob file, shared by the blob
// tests.

#include <cstdint>
#include <iterator>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/storage/BlobBuffer.h"
#include "engine/storage/BlobFile.h"

namespace horvane::engine::test_util {

// Overwrites four stored bytes at `offset` with `value` and makes the file
// forget what it cached, so the next read meets the damage.
inline void PokeBlobFile(TBlobFile& file, std::int64_t offset, std::int32_t value) {
  file.FlushBlockBuffers();
  file.WriteHeader();
  std::uint8_t bytes[4];
  StoreI32(bytes, value);
  file.WriteAt(offset, bytes, 4);
  file.FreeBlockBuffers();
  file.ReadHeader();
}

// Stores new contents as the blob a record slot points at (replacing the
// one at `firstBlock`, if any); returns its first block.
inline std::int32_t StoreBlob(TBlobFile& file, const std::vector<std::uint8_t>& contents,
                              std::int32_t signature, std::int32_t firstBlock = 0,
                              std::int32_t oldSignature = 0) {
  TBlobBuffer buffer(file, 1, 1, firstBlock, oldSignature, kBlobOpenWrite);
  buffer.PutData(0, std::ssize(contents), contents.data());
  buffer.SetSignature(signature);
  buffer.Write();
  return buffer.FirstBlock();
}

// The whole file as it stands once everything cached is written.
inline std::vector<std::uint8_t> BlobFileBytes(TBlobFile& file) {
  file.FlushBlockBuffers();
  file.WriteHeader();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.GetSize()));
  file.ReadAt(0, bytes.data(), std::ssize(bytes));
  return bytes;
}

}  // namespace horvane::engine::test_util
