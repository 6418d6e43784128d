// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TRecordsBitmap: bit layout, counting, searching and the logical
// operations, across word boundaries.

#include "engine/filter/RecordsBitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace horvane::engine {
namespace {

// Records are numbered from 1 up to the size.
TRecordsBitmap Bitmap(std::int32_t size, const std::vector<std::int32_t>& set) {
  TRecordsBitmap bitmap;
  bitmap.SetSize(size);
  for (std::int32_t n : set) bitmap.Set(n);
  return bitmap;
}

// Tests each number from 1 to Size, so the result comes out sorted.
std::vector<std::int32_t> Members(const TRecordsBitmap& bitmap) {
  std::vector<std::int32_t> members;
  for (std::int32_t n = 1; n <= bitmap.Size(); ++n) {
    if (bitmap.Test(n)) members.push_back(n);
  }
  return members;
}

TEST(FilterBitmapTest, SetsClearsAndIgnoresNumbersOutsideItsSize) {
  // 32, 33 and 64 sit on both sides of a 32-bit word edge.
  TRecordsBitmap bitmap = Bitmap(70, {1, 32, 33, 64, 70});
  // 0, 71 and -5 lie outside 1..70; Set leaves the bitmap unchanged for each of them.
  bitmap.Set(0);
  bitmap.Set(71);
  bitmap.Set(-5);
  bitmap.Clear(33);
  EXPECT_EQ(Members(bitmap), (std::vector<std::int32_t>{1, 32, 64, 70}));
  EXPECT_FALSE(bitmap.Test(71));
  EXPECT_EQ(bitmap.CountSet(), 4);
}

TEST(FilterBitmapTest, ResizingKeepsRemainingBitsAndStartsNewOnesClear) {
  TRecordsBitmap bitmap = Bitmap(40, {2, 35, 40});
  // Shrinking to 35 drops 40. Growing again keeps 2 and 35, and the new numbers 36 to 100 start
  // clear, so 40 does not come back.
  bitmap.SetSize(35);
  bitmap.SetSize(100);
  EXPECT_EQ(Members(bitmap), (std::vector<std::int32_t>{2, 35}));
}

TEST(FilterBitmapTest, CountsAndFindsAcrossWords) {
  const TRecordsBitmap bitmap = Bitmap(100, {3, 31, 32, 33, 64, 65, 99});
  struct TCase {
    std::int32_t Record;
    std::int32_t Before;
    std::int32_t Next;
    std::int32_t Prior;
  } cases[] = {
      {0, 0, 3, 0},    {1, 0, 3, 0},   {3, 0, 31, 0},   {32, 2, 33, 31}, {33, 3, 64, 32},
      {64, 4, 65, 33}, {99, 6, 0, 65}, {100, 7, 0, 99}, {101, 7, 0, 99},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(bitmap.CountSetBefore(c.Record), c.Before) << c.Record;
    EXPECT_EQ(bitmap.FindNext(c.Record), c.Next) << c.Record;
    EXPECT_EQ(bitmap.FindPrior(c.Record), c.Prior) << c.Record;
  }
  // The second argument asks for the nth set record. After 0 these are 3, 31, 32, 33, so the 4th
  // is 33. After 3, the 6th is 99, and there is no 7th.
  EXPECT_EQ(bitmap.FindNext(0, 4), 33);
  EXPECT_EQ(bitmap.FindNext(3, 6), 99);
  EXPECT_EQ(bitmap.FindNext(3, 7), 0);
  // Counting down from 101: 99, 65, 64; the third is 64.
  EXPECT_EQ(bitmap.FindPrior(101, 3), 64);
  EXPECT_EQ(bitmap.FindPrior(101, 8), 0);
}

// Long runs of zero words are skipped 256 records at a time.
TEST(FilterBitmapTest, ListsAndCountsTheSetRecordsAcrossWordsAndRuns) {
  for (const TRecordsBitmap& bitmap :
       {Bitmap(100, {3, 31, 32, 33, 64, 65, 99, 100}), Bitmap(64, {1, 64}), Bitmap(70, {}),
        Bitmap(0, {}), Bitmap(600, {1, 256, 257, 300, 512, 513, 600}), Bitmap(2000, {1999}),
        Bitmap(1024, {257, 768})}) {
    // ListSet appends after what the vector holds: the -1 placed first must still be there, and
    // erasing it must leave exactly the members.
    std::vector<std::int32_t> listed{-1};
    bitmap.ListSet(listed);
    listed.erase(listed.begin());
    EXPECT_EQ(listed, Members(bitmap));
    EXPECT_EQ(bitmap.CountSet(), static_cast<std::int32_t>(listed.size()));
  }
  TRecordsBitmap all = Bitmap(33, {});
  all.SetAll();
  std::vector<std::int32_t> listed;
  all.ListSet(listed);
  EXPECT_EQ(listed, Members(all));
  EXPECT_EQ(listed.size(), 33u);
}

TEST(FilterBitmapTest, LogicalOperationsStayWithinTheSize) {
  const TRecordsBitmap a = Bitmap(40, {1, 5, 33, 40});
  const TRecordsBitmap b = Bitmap(40, {5, 6, 40});

  TRecordsBitmap x;
  x.Assign(a);
  x.And(b);
  EXPECT_EQ(Members(x), (std::vector<std::int32_t>{5, 40}));
  x.Assign(a);
  x.Or(b);
  EXPECT_EQ(Members(x), (std::vector<std::int32_t>{1, 5, 6, 33, 40}));
  x.Assign(a);
  x.Xor(b);
  EXPECT_EQ(Members(x), (std::vector<std::int32_t>{1, 6, 33}));

  x.Assign(a);
  x.Not();
  // Not flips only bits within the size: 40 - 4 = 36, and record 40, which was set, becomes clear.
  EXPECT_EQ(x.CountSet(), 36);
  EXPECT_FALSE(x.Test(40));
  x.SetAll();
  EXPECT_EQ(x.CountSet(), 40);
  // After SetAll, no bit past the size is set, so the nearest one below 41 is 40.
  EXPECT_EQ(x.FindPrior(41), 40);
  x.ClearAll();
  EXPECT_EQ(x.CountSet(), 0);

  // A shorter operand's missing bits count as clear.
  x.Assign(a);
  // Bits 11 to 40 of x have no partner in the 10-bit operand and end up clear.
  x.And(Bitmap(10, {1, 5}));
  EXPECT_EQ(Members(x), (std::vector<std::int32_t>{1, 5}));
}

}  // namespace
}  // namespace horvane::engine
