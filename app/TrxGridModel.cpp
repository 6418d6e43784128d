#include "app/TrxGridModel.h"

#include <QBrush>
#include <QColor>

#include "app/QtText.h"

namespace horvane::app {

const TTrxGridModel::TColumn TTrxGridModel::kColumns[kColumnCount] = {
    {"Record Number", 5, "#"},
    {"Start Time", 11, "Start Time"},
    {"Stop Time", 11, "Stop Time"},
    {"Elapsed", 11, "Elapsed"},
};

TTrxGridModel::TTrxGridModel(TDM& dm, QObject* parent) : QAbstractTableModel(parent), dm_(dm) {
  dm_.TimeTrx.AddObserver(this);
  rows_ = CountRows();
}

TTrxGridModel::~TTrxGridModel() {
  dm_.TimeTrx.RemoveObserver(this);
}

int TTrxGridModel::CountRows() const {
  return dm_.TimeTrx.Active() ? dm_.TimeTrx.RecordCount() : 0;
}

int TTrxGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TTrxGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TTrxGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= kColumnCount) return {};
  const bool elapsed = index.column() == kElapsedColumn;
  switch (role) {
    case Qt::DisplayRole: {
      engine::TEngineTable& trx = dm_.TimeTrx;
      if (!trx.Active()) return {};
      std::string text;
      trx.VisitRecord(index.row() + 1, [&] {
        text = trx.FieldByName(kColumns[index.column()].field).DisplayText();
      });
      return FromStored(text);
    }
    case Qt::BackgroundRole:
      if (elapsed) return QBrush(Qt::yellow);
      return {};
    case Qt::ForegroundRole:
      if (elapsed) return QBrush(Qt::black);
      return {};
    case Qt::TextAlignmentRole:
      return index.column() == 0 ? int(Qt::AlignRight | Qt::AlignVCenter)
                                 : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant TTrxGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal && section >= 0 && section < kColumnCount) {
    return QString::fromLatin1(kColumns[section].title);
  }
  return {};
}

void TTrxGridModel::Reload() {
  beginResetModel();
  rows_ = CountRows();
  endResetModel();
}

void TTrxGridModel::DataSetEvent(engine::TEngineTable& dataSet, engine::TDataEvent event) {
  // Only a table in browse state can be read; the edit or insert in
  // progress shows once it is posted or cancelled.
  if (dataSet.State() == engine::dsEdit || dataSet.State() == engine::dsInsert) return;
  switch (event) {
    case engine::deDataSetChange:
    case engine::deLayoutChange: {
      const int rows = CountRows();
      if (rows != rows_ || event == engine::deLayoutChange) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
      } else if (rows_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, kColumnCount - 1));
      }
      break;
    }
    case engine::deRecordChange:
    case engine::deDataSetScroll:
    case engine::deUpdateState:
      break;
  }
}

}  // namespace horvane::app
