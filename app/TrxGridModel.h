// The time card grid's model: the lines TimeTrx shows, read on demand.
//
// A row is a logical record number of TimeTrx (row 0 is record 1 under the
// table's index and filter); a cell is read when the view paints it, through
// the dataset's record visit, so a card of a million lines costs no more
// than the rows on screen. The model keeps no copy of the table: only the
// number of rows, refreshed when the data module reports a change.
#pragma once

#include <QAbstractTableModel>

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

 private:
  void DataSetEvent(engine::TEngineTable& dataSet, engine::TDataEvent event) override;
  int CountRows() const;

  TDM& dm_;
  int rows_ = 0;
};

}  // namespace horvane::app
