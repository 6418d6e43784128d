// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the cursor and the table component above it both speak: bookmarks
// and filter options. Kept apart from the cursor so that the table
// component's header needs nothing of the cursor itself.

#include <cstdint>
#include <vector>

namespace horvane::engine {

// A bookmark: the full key of the record in the active index, or its
// 4-byte physical record number when the cursor walks in physical order.
using TBookmark = std::vector<std::uint8_t>;

// Filter options, combined as a bit set.
enum TFilterOption : unsigned {
  foCaseInsensitive = 1u << 0,
  foNoPartialCompare = 1u << 1,
};
using TFilterOptions = unsigned;

}  // namespace horvane::engine
