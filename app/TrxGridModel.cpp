// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/TrxGridModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "app/QtText.h"

namespace horvane::app {

// The order must match the fields array in data() and kElapsedColumn.
const TTrxGridModel::TColumn TTrxGridModel::kColumns[kColumnCount] = {
    {"Record Number", 5, "#"},
    {"Start Time", 11, "Start Time"},
    {"Stop Time", 11, "Stop Time"},
    {"Elapsed", 11, "Elapsed"},
};

// Registering as an observer makes the table call DataSetEvent. The destructor removes the
// registration. The row count is cached in rows_.
TTrxGridModel::TTrxGridModel(TDM& dm, QObject* parent) : QAbstractTableModel(parent), dm_(dm) {
  dm_.TimeTrx.AddObserver(this);
  rows_ = CountRows();
}

TTrxGridModel::~TTrxGridModel() {
  dm_.TimeTrx.RemoveObserver(this);
}

// An inactive table counts as zero rows.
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
      // A record number of 0 means the row could not be located; the cell then shows nothing.
      const std::int32_t recNo = RecNoOfRow(index.row());
      if (recNo == 0) return {};
      engine::TEngineField* const fields[kColumnCount] = {
          dm_.TimeTrxRecordNumber, dm_.TimeTrxStartTime, dm_.TimeTrxStopTime, dm_.TimeTrxElapsed};
      // The field's text is read for this row's record inside VisitRecord.
      trx.VisitRecord(recNo, [&] { text = fields[index.column()]->DisplayText(); });
      return FromStored(text);
    }
    case Qt::BackgroundRole:
      if (elapsed) return QBrush(Qt::yellow);
      return {};
    case Qt::ForegroundRole:
      if (elapsed) return QBrush(Qt::black);
      return {};
    case Qt::TextAlignmentRole:
      // Numbers and times line up by their last digits, as the totals do.
      return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return {};
  }
}

// This is a binary search. It holds only if record numbers ascend with row order. A row that
// cannot be located reads as 0 and sends the search upward. Example: rows holding 3, 5 and 9
// searched for 5 give low 0 and high 2; the middle, row 1, holds 5 and is answered.
int TTrxGridModel::RowOfRecordNumber(std::int32_t number) const {
  engine::TEngineTable& trx = dm_.TimeTrx;
  if (!trx.Active()) return -1;
  const auto numberOfRow = [&](int row) {
    std::int32_t value = 0;
    if (const std::int32_t recNo = RecNoOfRow(row); recNo != 0) {
      trx.VisitRecord(recNo, [&] { value = dm_.TimeTrxRecordNumber->AsInteger(); });
    }
    return value;
  };
  int low = 0;
  int high = rowCount() - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const std::int32_t value = numberOfRow(middle);
    if (value == number) return middle;
    if (value < number) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -1;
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
  mapped_ = false;
  endResetModel();
}

// The first and last record numbers are found. When their span equals the row count, for example
// first 1, last 40 and 40 rows, row r is record 1 + r. Otherwise only the first record is kept as
// an anchor, for StepToRow. If a step fails, dense_ is false and anchors_ holds what was pushed
// before the failure.
void TTrxGridModel::MapRows() const {
  mapped_ = true;
  dense_ = false;
  anchors_.clear();
  lastRow_ = -1;
  engine::TEngineTable& trx = dm_.TimeTrx;
  if (rows_ == 0 || trx.State() != engine::dsBrowse) return;
  // The model's own moves are no news to the views.
  navigating_ = true;
  trx.DisableControls();
  const engine::TBookmark current = trx.GetBookmark();
  try {
    trx.First();
    firstRecNo_ = trx.RecNo();
    trx.Last();
    const std::int32_t lastRecNo = trx.RecNo();
    dense_ = lastRecNo - firstRecNo_ + 1 == rows_;
    anchors_.push_back(firstRecNo_);
    if (!current.empty()) trx.GotoBookmark(current);
  } catch (...) {
    dense_ = false;
  }
  trx.EnableControls();
  navigating_ = false;
}

// Stepping starts at the nearest known anchor at or below the row and moves one record at a time.
// Each kAnchorSpacing rows it records the next anchor in order, so later rows start nearer. If the
// table ends before the row is reached, the answer is 0.
std::int32_t TTrxGridModel::StepToRow(int row) const {
  engine::TEngineTable& trx = dm_.TimeTrx;
  const std::size_t anchor =
      std::min(anchors_.size() - 1, static_cast<std::size_t>(row / kAnchorSpacing));
  int at = static_cast<int>(anchor) * kAnchorSpacing;
  std::int32_t recNo = 0;
  navigating_ = true;
  trx.DisableControls();
  // The bookmark puts the table back where the views had it after the walk.
  const engine::TBookmark current = trx.GetBookmark();
  try {
    trx.SetRecNo(anchors_[anchor]);
    while (at < row) {
      if (trx.MoveBy(1) != 1) break;
      ++at;
      if (at % kAnchorSpacing == 0 &&
          anchors_.size() == static_cast<std::size_t>(at / kAnchorSpacing)) {
        anchors_.push_back(trx.RecNo());
      }
    }
    if (at == row) recNo = trx.RecNo();
    if (!current.empty()) trx.GotoBookmark(current);
  } catch (...) {
    recNo = 0;
  }
  trx.EnableControls();
  navigating_ = false;
  return recNo;
}

std::int32_t TTrxGridModel::RecNoOfRow(int row) const {
  // Rows out of range, or a table not in browse state, answer 0.
  if (row < 0 || row >= rows_ || dm_.TimeTrx.State() != engine::dsBrowse) return 0;
  if (!mapped_) MapRows();
  if (anchors_.empty()) return 0;
  // In a dense table the record number follows from the row with no table moves.
  if (dense_) return firstRecNo_ + row;
  // The cells of one row ask one after another.
  if (row != lastRow_) {
    lastRecNo_ = StepToRow(row);
    lastRow_ = row;
  }
  return lastRecNo_;
}

void TTrxGridModel::DataSetEvent(engine::TEngineTable& dataSet, engine::TDataEvent event) {
  // The model's own moves in MapRows and StepToRow raise events that are ignored here.
  if (navigating_) return;
  // Only a table in browse state can be read; the edit or insert in
  // progress shows once it is posted or cancelled.
  if (dataSet.State() == engine::dsEdit || dataSet.State() == engine::dsInsert) return;
  switch (event) {
    case engine::deDataSetChange:
    case engine::deLayoutChange: {
      const int rows = CountRows();
      // Where the rows lie is worked out again when next asked.
      mapped_ = false;
      // A changed row count, or any layout change, resets the model. With the same count, every
      // cell is marked changed instead.
      if (rows != rows_ || event == engine::deLayoutChange) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
      } else if (rows_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, kColumnCount - 1));
      }
      break;
    }
    // These events change no cell the model shows.
    case engine::deRecordChange:
    case engine::deDataSetScroll:
    case engine::deUpdateState:
      break;
  }
}

}  // namespace horvane::app
