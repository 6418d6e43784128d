// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace horvane::app {

// The footer stores no positions. Every signal that can move a column's edges on screen (a resize,
// a reorder, the header's geometry, the horizontal scroll) only schedules a repaint, and
// paintEvent reads each cell's place from the header again.
TGridFooter::TGridFooter(QTableView* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
  setObjectName("TrxGridFooter");
  setAccessibleName(QStringLiteral("Card Total"));
  const auto follow = [this] { update(); };
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, follow);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionMoved, this, follow);
  connect(grid_->horizontalHeader(), &QHeaderView::geometriesChanged, this, follow);
  connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
  // A fixed vertical policy keeps the footer at sizeHint's height, one line of the grid's font
  // plus 6 pixels. Sideways it stretches with the panel.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The list grows with empty texts up to `column`, so columns can be set in any order. For example,
// setting column 3 on an empty list first adds four entries.
void TGridFooter::SetCellText(int column, const QString& text) {
  while (texts_.size() <= column) texts_.append(QString());
  texts_[column] = text;
  update();
}

QString TGridFooter::CellText(int column) const {
  return column < texts_.size() ? texts_[column] : QString();
}

QSize TGridFooter::sizeHint() const {
  return {100, grid_->fontMetrics().height() + 6};
}

void TGridFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(grid_->font());
  const QHeaderView* header = grid_->horizontalHeader();
  // Where the grid's cells begin, in this widget's coordinates.
  const int left = grid_->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
  const QRect cells(left, 0, grid_->viewport()->width(), height() - 1);
  // Clipping to the cells' span keeps a column that is scrolled partly out of view from painting
  // under the row indicator or the frame.
  painter.setClipRect(cells);
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    // sectionViewportPosition already includes the scroll offset and the visual order, so walking
    // logical columns still puts each cell under its own column. One pixel less in width and
    // height keeps drawRect's outline inside the section.
    const QRect cell(left + header->sectionViewportPosition(column), 0,
                     header->sectionSize(column) - 1, height() - 1);
    painter.fillRect(cell, Qt::yellow);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(cell);
    painter.setPen(Qt::black);
    // Right-aligned, like the cells above and the total boxes.
    painter.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, CellText(column));
  }
}

}  // namespace horvane::app
