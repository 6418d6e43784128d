// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time card grid's column layout: order and widths, in characters of
// the grid's font, kept in the per-user settings as one text with ";;"
// between the columns ("Record Number,5;;Start Time,11;;...").
#pragma once

#include <string>
#include <vector>

class QTableView;

namespace horvane::app {

struct TColumnWidth {
  std::string field;
  int chars = 0;
  bool operator==(const TColumnWidth&) const = default;
};
using TColumnLayout = std::vector<TColumnWidth>;

// The designed layout, or the designed columns with `widths` (one per
// column, in the designed order).
TColumnLayout DefaultColumnLayout(const std::vector<int>& widths = {});

// The widths of the reset button, in characters, for a grid `gridWidth`
// pixels wide whose "0" is `zeroWidth` pixels: of the width less 30
// pixels, 11% for the record number, 27% for each time and 30% for the
// elapsed time, each in characters of zeroWidth + 1 pixels, cut to whole
// characters.
std::vector<int> ResetColumnWidths(int gridWidth, int zeroWidth);

std::string ColumnLayoutText(const TColumnLayout& layout);
// A text that names every column once with a width of 1 to 999 gives its
// layout; anything else the designed one.
TColumnLayout ParseColumnLayout(const std::string& text);

// The layout on screen and back.
TColumnLayout CurrentColumnLayout(const QTableView* grid);
void ApplyColumnLayout(QTableView* grid, const TColumnLayout& layout);

}  // namespace horvane::app
