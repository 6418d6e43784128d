#pragma once

// Damage made to order in a blob file, shared by the blob tests.

#include <cstdint>

#include "engine/BlobFile.h"
#include "engine/Bytes.h"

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

}  // namespace horvane::engine::test_util
