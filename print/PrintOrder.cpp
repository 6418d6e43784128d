// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/PrintOrder.h"

#include <algorithm>

namespace horvane::print {

// For example, with 3 pages, from 0 to 9 and 2 copies, the range is cut to pages 1 to 3. Collated,
// that gives 0,1,2,0,1,2; uncollated, 0,0,1,1,2,2. A from after to gives an empty order, and
// copies below 1 count as 1.
std::vector<int> PrintOrder(int pageCount, int from, int to, int copies, bool collate) {
  from = std::max(1, from);
  to = std::min(pageCount, to);
  copies = std::max(1, copies);
  std::vector<int> order;
  if (collate) {
    for (int copy = 0; copy < copies; ++copy) {
      for (int page = from; page <= to; ++page) order.push_back(page - 1);
    }
  } else {
    for (int page = from; page <= to; ++page) {
      for (int copy = 0; copy < copies; ++copy) order.push_back(page - 1);
    }
  }
  return order;
}

}  // namespace horvane::print
