// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/GridLayout.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cstdlib>

#include "app/TrxGridModel.h"

namespace horvane::app {
namespace {

// Pixels per character of the grid's font: the width of "0" and a pixel.
int CharWidth(const QTableView* grid) {
  // The extra pixel is part of the unit that widths are stored in. For example, a "0" 7 pixels
  // wide makes a character 8 pixels, so a 5-character column is 40 pixels.
  return grid->fontMetrics().horizontalAdvance(u'0') + 1;
}

// This gives the logical column of a stored field name in the model's designed table, or -1 for a
// name it does not know.
int DesignedColumn(const std::string& field) {
  for (int column = 0; column < TTrxGridModel::kColumnCount; ++column) {
    if (field == TTrxGridModel::kColumns[column].field) return column;
  }
  return -1;
}

}  // namespace

TColumnLayout DefaultColumnLayout(const std::vector<int>& widths) {
  TColumnLayout layout;
  for (int column = 0; column < TTrxGridModel::kColumnCount; ++column) {
    const auto at = static_cast<std::size_t>(column);
    layout.push_back({TTrxGridModel::kColumns[column].field,
                      at < widths.size() ? widths[at] : TTrxGridModel::kColumns[column].width});
  }
  return layout;
}

std::vector<int> ResetColumnWidths(int gridWidth, int zeroWidth) {
  // Worked example: for gridWidth 430 and zeroWidth 7, a is 400 and w is 8. This gives 5 (5.5
  // cut), 13, 13 and 15. std::max keeps each width at least 1 even when the grid is 30 pixels wide
  // or less.
  const double w = zeroWidth + 1;
  const double a = gridWidth - 30;
  std::vector<int> widths;
  for (const double share : {0.11, 0.27, 0.27, 0.30}) {
    widths.push_back(std::max(1, static_cast<int>(a * share / w)));
  }
  return widths;
}

std::string ColumnLayoutText(const TColumnLayout& layout) {
  std::string text;
  for (const TColumnWidth& column : layout) {
    if (!text.empty()) text += ";;";
    text += column.field + "," + std::to_string(column.chars);
  }
  return text;
}

TColumnLayout ParseColumnLayout(const std::string& text) {
  TColumnLayout layout;
  std::vector<bool> seen(TTrxGridModel::kColumnCount, false);
  std::size_t start = 0;
  // An empty text yields no items and so falls to the count check. After the last item, end is
  // text.size(), so start passes it by 2 and the loop ends. A trailing ";;" leaves start equal to
  // size, which gives an empty item with no comma, and so the designed layout.
  while (start <= text.size() && !text.empty()) {
    const std::size_t end = std::min(text.find(";;", start), text.size());
    const std::string item = text.substr(start, end - start);
    const std::size_t comma = item.rfind(',');
    if (comma == std::string::npos) return DefaultColumnLayout();
    const std::string field = item.substr(0, comma);
    const int column = DesignedColumn(field);
    char* rest = nullptr;
    // The check on `rest` rejects text after the digits, such as "11x". An empty number leaves
    // chars at 0, which fails the check that it is at least 1.
    const long chars = std::strtol(item.c_str() + comma + 1, &rest, 10);
    if (column < 0 || seen[static_cast<std::size_t>(column)] || *rest != '\0' || chars < 1 ||
        chars > 999)
      return DefaultColumnLayout();
    seen[static_cast<std::size_t>(column)] = true;
    layout.push_back({field, static_cast<int>(chars)});
    start = end + 2;
  }
  // Duplicates were already refused above, so a count equal to kColumnCount means every column was
  // named exactly once.
  if (layout.size() != static_cast<std::size_t>(TTrxGridModel::kColumnCount)) {
    return DefaultColumnLayout();
  }
  return layout;
}

TColumnLayout CurrentColumnLayout(const QTableView* grid) {
  const QHeaderView* header = grid->horizontalHeader();
  const int charWidth = CharWidth(grid);
  TColumnLayout layout;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int column = header->logicalIndex(visual);
    // This rounds to the nearest character. For example, 44 pixels at 8 per character gives
    // (44+4)/8 = 6.
    const int chars = std::max(1, (header->sectionSize(column) + charWidth / 2) / charWidth);
    layout.push_back({TTrxGridModel::kColumns[column].field, chars});
  }
  return layout;
}

void ApplyColumnLayout(QTableView* grid, const TColumnLayout& layout) {
  QHeaderView* header = grid->horizontalHeader();
  // A header that does not hold exactly the designed columns (for example, before a model is set)
  // is left as it is.
  if (header->count() != TTrxGridModel::kColumnCount) return;
  const int charWidth = CharWidth(grid);
  for (std::size_t visual = 0; visual < layout.size(); ++visual) {
    const int column = DesignedColumn(layout[visual].field);
    if (column < 0) continue;
    // The layout is placed slot by slot from the left. Slots before `visual` already hold earlier
    // fields, so later moves do not disturb them. The resize is done by logical index, so it
    // follows the column wherever it moved.
    header->moveSection(header->visualIndex(column), static_cast<int>(visual));
    header->resizeSection(column, layout[visual].chars * charWidth);
  }
}

}  // namespace horvane::app
