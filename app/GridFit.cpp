// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/GridFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <numeric>

#include "app/TrxGridModel.h"

namespace horvane::app {
namespace {

// Room either side of a cell's text or a title.
constexpr int kCellPadding = 12;

// The widest value of each column, in the grid's font: a record number of
// seven digits, a time with its half of the day, a card total of thousands
// of hours in the footer below "Elapsed".
const char* const kWidestValue[TTrxGridModel::kColumnCount] = {"0000000", "00:00PM", "00:00PM",
                                                                "0000:00"};

}  // namespace

std::vector<int> FitColumnWidths(const std::vector<int>& shares, const std::vector<int>& minimums,
                                 int available) {
  const std::size_t count = std::min(shares.size(), minimums.size());
  std::vector<int> widths(minimums.begin(), minimums.begin() + static_cast<long>(count));
  std::vector<bool> atMinimum(count, false);
  // Columns whose share falls below their minimum keep the minimum; the
  // others share what is left, until no more fall below.
  while (true) {
    long long shareSum = 0;
    int room = available;
    for (std::size_t i = 0; i < count; ++i) {
      if (atMinimum[i]) {
        room -= widths[i];
      } else {
        shareSum += std::max(shares[i], 1);
      }
    }
    if (shareSum == 0 || room <= 0) return widths;
    bool fell = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (atMinimum[i]) continue;
      const int width = static_cast<int>(room * static_cast<long long>(std::max(shares[i], 1)) /
                                         shareSum);
      if (width < minimums[i]) {
        atMinimum[i] = true;
        widths[i] = minimums[i];
        fell = true;
      } else {
        widths[i] = width;
      }
    }
    if (fell) continue;
    const int used = std::accumulate(widths.begin(), widths.end(), 0);
    for (std::size_t i = count; i-- > 0;) {
      if (!atMinimum[i]) {
        widths[i] += available - used;
        break;
      }
    }
    return widths;
  }
}

TGridFit::TGridFit(QTableView* grid)
    : QObject(grid),
      grid_(grid),
      gridViewport_(grid->viewport()),
      headerViewport_(grid->horizontalHeader()->viewport()) {
  grid_->installEventFilter(this);
  gridViewport_->installEventFilter(this);
  QHeaderView* header = grid_->horizontalHeader();
  headerViewport_->installEventFilter(this);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  connect(header, &QHeaderView::sectionResized, this, [this] {
    if (!fitting_) dragged_ = true;
  });
  UpdateMinimum();
  TakeShares();
}

void TGridFit::TakeShares() {
  const QHeaderView* header = grid_->horizontalHeader();
  shares_.assign(static_cast<std::size_t>(header->count()), 0);
  for (int column = 0; column < header->count(); ++column) {
    shares_[static_cast<std::size_t>(column)] = header->sectionSize(column);
  }
  dragged_ = false;
  Fit();
}

void TGridFit::Fit() {
  QHeaderView* header = grid_->horizontalHeader();
  if (header->count() != static_cast<int>(shares_.size())) return;
  const std::vector<int> minimums = MinimumWidths();
  std::vector<int> shares;
  std::vector<int> least;
  for (int visual = 0; visual < header->count(); ++visual) {
    const auto column = static_cast<std::size_t>(header->logicalIndex(visual));
    shares.push_back(shares_[column]);
    least.push_back(minimums[column]);
  }
  const std::vector<int> widths = FitColumnWidths(shares, least, grid_->viewport()->width());
  fitting_ = true;
  for (int visual = 0; visual < header->count(); ++visual) {
    header->resizeSection(header->logicalIndex(visual), widths[static_cast<std::size_t>(visual)]);
  }
  fitting_ = false;
}

std::vector<int> TGridFit::MinimumWidths() const {
  const QFontMetrics cells = grid_->fontMetrics();
  const QFontMetrics titles(grid_->horizontalHeader()->font());
  std::vector<int> widths;
  for (int column = 0; column < TTrxGridModel::kColumnCount; ++column) {
    const int value = cells.horizontalAdvance(QString::fromLatin1(kWidestValue[column]));
    const int title =
        titles.horizontalAdvance(QString::fromLatin1(TTrxGridModel::kColumns[column].title));
    widths.push_back(std::max(value, title) + kCellPadding);
  }
  return widths;
}

int TGridFit::MinimumGridWidth() const {
  const std::vector<int> columns = MinimumWidths();
  return std::accumulate(columns.begin(), columns.end(), 0) + grid_->verticalHeader()->width() +
         grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth();
}

void TGridFit::UpdateMinimum() {
  grid_->setMinimumWidth(MinimumGridWidth());
}

bool TGridFit::eventFilter(QObject* watched, QEvent* event) {
  // The watched widgets are told apart by the pointers kept at the start:
  // while the grid is being destroyed its children still send events, and
  // asking the half-destroyed grid for its viewport then is undefined.
  if (watched == grid_ && event->type() == QEvent::FontChange) {
    UpdateMinimum();
    Fit();
  } else if (watched == gridViewport_ && event->type() == QEvent::Resize) {
    Fit();
  } else if (watched == headerViewport_ && event->type() == QEvent::MouseButtonRelease &&
             dragged_) {
    // The operator's drag is over: the widths dragged become the shares.
    TakeShares();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace horvane::app
