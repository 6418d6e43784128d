// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sheets a print run puts out, from the print dialog's choices.
#pragma once

#include <vector>

namespace horvane::print {

// 0-based page indexes to paint, in order, for the pages `from` to `to`
// (1-based, inclusive, cut to 1..pageCount) in `copies` copies: collated
// copies repeat the whole range, uncollated ones repeat each page.
std::vector<int> PrintOrder(int pageCount, int from, int to, int copies, bool collate);

}  // namespace horvane::print
