// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The footer row of the time card grid: yellow cells under the grid's
// columns, kept aligned with them as they are resized or scrolled; the
// cell under "Elapsed" shows the card total.
#pragma once

#include <QWidget>

class QTableView;

namespace horvane::app {

class TGridFooter final : public QWidget {
  Q_OBJECT

 public:
  TGridFooter(QTableView* grid, QWidget* parent);

  // The text of the footer cell of `column`.
  void SetCellText(int column, const QString& text);
  QString CellText(int column) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTableView* grid_;
  QStringList texts_;
};

}  // namespace horvane::app
