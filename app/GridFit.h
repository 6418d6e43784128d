// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time card grid's columns fill the grid's width.
//
// Each column has a share of the width: the widths of the column layout in
// force (the designed one, the stored one, the reset button's or one the
// operator dragged), read off the screen when the layout changes. Whenever
// the grid's width changes the columns are laid out again in those shares,
// so the layout keeps its order and proportions at any window size and no
// empty strip is left beside the last column. No column becomes narrower
// than its title and its widest value (seven digits of "#", a time with AM
// or PM), and the grid asks the window for room for all of them.
#pragma once

#include <QObject>
#include <vector>

class QTableView;

namespace horvane::app {

// Widths, in visual order, that fill `available` pixels in proportion to
// `shares`, none below its `minimums` entry; the last column takes what
// rounding leaves. Where the minimums alone need more than `available`,
// every column gets its minimum.
std::vector<int> FitColumnWidths(const std::vector<int>& shares, const std::vector<int>& minimums,
                                 int available);

class TGridFit final : public QObject {
  Q_OBJECT

 public:
  // Watches `grid` (its size, its font, the operator's drags); the grid
  // needs its model.
  explicit TGridFit(QTableView* grid);

  // The columns' present widths become their shares, and the columns fill
  // the grid.
  void TakeShares();
  void Fit();

  // By logical column: the least width that shows the title and the widest
  // value whole.
  std::vector<int> MinimumWidths() const;
  // Every column whole, with the row indicator, a vertical scroll bar and
  // the frame.
  int MinimumGridWidth() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateMinimum();

  QTableView* grid_;
  // The grid's viewport and its title row's viewport, as they were made.
  QObject* gridViewport_;
  QObject* headerViewport_;
  std::vector<int> shares_;  // by logical column
  bool fitting_ = false;
  bool dragged_ = false;
};

}  // namespace horvane::app
