// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time card grid's model: the lines TimeTrx shows, read on demand.
//
// Row r is the (r+1)-th line that passes TimeTrx's filter, in the table's
// index order; a cell is read when the view paints it, through the
// dataset's record visit, so a card of a million lines costs no more than
// the rows on screen. The model keeps no copy of the table: the number of
// rows, and where rows lie in the index.
//
// Under a filter the table's logical record numbers count every index
// entry, passing or not, so they are not row numbers. Where the card's lines
// lie together in the index (the usual case: one card's lines, or all
// lines) a row's record number is the first one plus the row; elsewhere it
// is found by stepping from the nearest of a few remembered rows, and rows
// found that way are remembered every 64 rows.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

#include "data/DM.h"

namespace horvane::app {

class TTrxGridModel final : public QAbstractTableModel, private engine::TDataSetObserver {
  Q_OBJECT

 public:
  // The grid's columns, in order: field, width in characters, title.
  struct TColumn {
    const char* field;
    int width;
    const char* title;
  };
  static constexpr int kColumnCount = 4;
  static const TColumn kColumns[kColumnCount];
  static constexpr int kElapsedColumn = 3;

  explicit TTrxGridModel(TDM& dm, QObject* parent = nullptr);
  ~TTrxGridModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Reads the number of rows afresh and repaints everything.
  void Reload();

  // The logical record number of TimeTrx at `row`, for SetRecNo and
  // VisitRecord; 0 when there is no such row. TimeTrx stays where it was.
  std::int32_t RecNoOfRow(int row) const;
  // The row of the line with this "Record Number", -1 when none shows it
  // (rows are in record number order, so it is searched by halves).
  int RowOfRecordNumber(std::int32_t number) const;

 private:
  static constexpr int kAnchorSpacing = 64;

  void DataSetEvent(engine::TEngineTable& dataSet, engine::TDataEvent event) override;
  int CountRows() const;
  // Where the rows lie: the first row's record number, and whether the
  // rows follow each other in the index without gaps.
  void MapRows() const;
  std::int32_t StepToRow(int row) const;

  TDM& dm_;
  int rows_ = 0;
  // Filled on demand, dropped whenever the table changes.
  mutable bool mapped_ = false;
  mutable bool dense_ = false;
  mutable std::int32_t firstRecNo_ = 0;
  mutable std::vector<std::int32_t> anchors_;  // record number of row i * kAnchorSpacing
  mutable int lastRow_ = -1;                   // the row last stepped to, and its number
  mutable std::int32_t lastRecNo_ = 0;
  mutable bool navigating_ = false;
};

}  // namespace horvane::app
