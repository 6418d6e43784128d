// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which sheets a print run puts out for a range, copies and collation.
#include <gtest/gtest.h>

#include "print/PrintOrder.h"

namespace horvane::print {
namespace {

TEST(PrintOrderTest, RangesCopiesAndCollation) {
  struct TCase {
    int pages, from, to, copies;
    bool collate;
    std::vector<int> order;
  };
  const TCase cases[] = {
      {3, 1, 3, 1, true, {0, 1, 2}},
      {5, 2, 3, 1, false, {1, 2}},
      {3, 1, 3, 2, true, {0, 1, 2, 0, 1, 2}},
      {3, 1, 3, 2, false, {0, 0, 1, 1, 2, 2}},
      // A range beyond the report is cut to it; an empty one prints nothing.
      {3, 2, 9, 1, true, {1, 2}},
      {3, 3, 2, 1, true, {}},
      {2, 0, 2, 0, true, {0, 1}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(PrintOrder(c.pages, c.from, c.to, c.copies, c.collate), c.order)
        << c.pages << " pages " << c.from << "-" << c.to << " x" << c.copies;
  }
}

}  // namespace
}  // namespace horvane::print
