// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Byte-order helpers for the engine's file formats.
//
// Everything stored in data, index and blob files is little-endian; index
// keys hold their numbers big-endian so that unsigned byte comparison sorts
// them. These helpers read and write through memcpy, so they work at any
// alignment and on any host byte order. Callers check bounds: every pointer
// given here must have the full width available.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace horvane::engine {

namespace bytes_detail {

template <typename T>
inline T ByteSwap(T value) {
  static_assert(std::is_unsigned_v<T>);
  if constexpr (sizeof(T) == 1) {
    return value;
  } else if constexpr (sizeof(T) == 2) {
    return static_cast<T>(__builtin_bswap16(value));
  } else if constexpr (sizeof(T) == 4) {
    return static_cast<T>(__builtin_bswap32(value));
  } else {
    return static_cast<T>(__builtin_bswap64(value));
  }
}

template <typename U>
inline U LoadRaw(const void* p) {
  U value;
  std::memcpy(&value, p, sizeof(U));
  return value;
}

template <typename U>
inline void StoreRaw(void* p, U value) {
  std::memcpy(p, &value, sizeof(U));
}

template <typename U>
inline U ToLittle(U value) {
  if constexpr (std::endian::native == std::endian::little) return value;
  return ByteSwap(value);
}

template <typename U>
inline U ToBig(U value) {
  if constexpr (std::endian::native == std::endian::big) return value;
  return ByteSwap(value);
}

}  // namespace bytes_detail

// Little-endian loads.
inline std::uint16_t LoadU16(const void* p) {
  return bytes_detail::ToLittle(bytes_detail::LoadRaw<std::uint16_t>(p));
}
inline std::uint32_t LoadU32(const void* p) {
  return bytes_detail::ToLittle(bytes_detail::LoadRaw<std::uint32_t>(p));
}
inline std::uint64_t LoadU64(const void* p) {
  return bytes_detail::ToLittle(bytes_detail::LoadRaw<std::uint64_t>(p));
}
inline std::int16_t LoadI16(const void* p) {
  return static_cast<std::int16_t>(LoadU16(p));
}
inline std::int32_t LoadI32(const void* p) {
  return static_cast<std::int32_t>(LoadU32(p));
}
inline std::int64_t LoadI64(const void* p) {
  return static_cast<std::int64_t>(LoadU64(p));
}
inline double LoadDouble(const void* p) {
  return std::bit_cast<double>(LoadU64(p));
}

// Little-endian stores.
inline void StoreU16(void* p, std::uint16_t v) {
  bytes_detail::StoreRaw(p, bytes_detail::ToLittle(v));
}
inline void StoreU32(void* p, std::uint32_t v) {
  bytes_detail::StoreRaw(p, bytes_detail::ToLittle(v));
}
inline void StoreU64(void* p, std::uint64_t v) {
  bytes_detail::StoreRaw(p, bytes_detail::ToLittle(v));
}
inline void StoreI16(void* p, std::int16_t v) {
  StoreU16(p, static_cast<std::uint16_t>(v));
}
inline void StoreI32(void* p, std::int32_t v) {
  StoreU32(p, static_cast<std::uint32_t>(v));
}
inline void StoreI64(void* p, std::int64_t v) {
  StoreU64(p, static_cast<std::uint64_t>(v));
}
inline void StoreDouble(void* p, double v) {
  StoreU64(p, std::bit_cast<std::uint64_t>(v));
}

// Big-endian loads and stores, for index keys.
inline std::uint32_t LoadBigU32(const void* p) {
  return bytes_detail::ToBig(bytes_detail::LoadRaw<std::uint32_t>(p));
}
inline std::uint64_t LoadBigU64(const void* p) {
  return bytes_detail::ToBig(bytes_detail::LoadRaw<std::uint64_t>(p));
}
inline void StoreBigU16(void* p, std::uint16_t v) {
  bytes_detail::StoreRaw(p, bytes_detail::ToBig(v));
}
inline void StoreBigU32(void* p, std::uint32_t v) {
  bytes_detail::StoreRaw(p, bytes_detail::ToBig(v));
}
inline void StoreBigU64(void* p, std::uint64_t v) {
  bytes_detail::StoreRaw(p, bytes_detail::ToBig(v));
}

}  // namespace horvane::engine
