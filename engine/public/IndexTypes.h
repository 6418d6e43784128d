// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How an index packs its leaf entries. The codes are stored in every index
// descriptor, so their values are part of the file format.

#include <cstdint>

namespace horvane::engine {

// Branch pages are never compressed.
enum TIndexCompression : std::uint8_t {
  icNone = 0,
  icDuplicateByte = 1,
  icTrailingByte = 2,
  icFull = 3,
};

}  // namespace horvane::engine
