// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time card grid: selection and the line commands, Edit and Delete,
// Esc, leaving the grid, and the column layout.
#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "app/ErrorDisplay.h"
#include "app/GridFit.h"
#include "app/GridFooter.h"
#include "app/GridLayout.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/TrxGridModel.h"
#include "data/CardEntry.h"
#include "data/Prompt.h"
#include "settings/UserSettings.h"

namespace horvane::app {

void TMainForm::ConnectGridHandlers() {
  for (QAction* action : {EditMenu, EditItem1}) {
    connect(action, &QAction::triggered, this, Handler(this, &TMainForm::EditMenuClick));
  }
  for (QAction* action : {DeleteMenu, DeleteItem1}) {
    connect(action, &QAction::triggered, this, Handler(this, &TMainForm::DeleteMenuClick));
  }
  connect(TrxGrid, &QAbstractItemView::doubleClicked, this,
          Handler(this, &TMainForm::TrxGridDblClick));
  connect(TrxGridIButton, &QToolButton::clicked, this,
          Handler(this, &TMainForm::TrxGridIButtonClick));
}

void TMainForm::AttachGrid() {
  if (TrxGridModel) return;
  TrxGridModel = new TTrxGridModel(*DM, this);
  TrxGrid->setModel(TrxGridModel);
  connect(TrxGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection&) {
            RunHandler([&] { TrxGridSelectionChanged(!selected.isEmpty()); });
          });
  State.StoreGridLayout = [this] { WriteGridLayout(); };
  State.ReloadGridLayout = [this] { ReadGridLayout(); };
  // Rows as tall as the field font needs.
  TrxGrid->verticalHeader()->setDefaultSectionSize(TrxGrid->fontMetrics().height() + 6);
  TrxGridFit = new TGridFit(TrxGrid);
  PlaceGridButton();
  connect(TrxGrid->horizontalHeader(), &QHeaderView::geometriesChanged, this,
          [this] { PlaceGridButton(); });
  // The layout is read when the grid first shows lines.
  ReadGridLayout();
}

void TMainForm::PlaceGridButton() {
  // Over the corner where the title row meets the row indicator.
  const QRect corner(TrxGrid->frameWidth(), TrxGrid->frameWidth(),
                     TrxGrid->verticalHeader()->width(), TrxGrid->horizontalHeader()->height());
  TrxGridIButton->setGeometry(corner);
  TrxGridIButton->raise();
}

int TMainForm::SelectedLineCount() const {
  const QItemSelectionModel* selection = TrxGrid->selectionModel();
  return selection ? static_cast<int>(selection->selectedRows().size()) : 0;
}

void TMainForm::ClearSelection() {
  if (QItemSelectionModel* selection = TrxGrid->selectionModel()) selection->clearSelection();
}

void TMainForm::TrxGridSelectionChanged(bool selecting) {
  // Selecting a row enables the line commands; unselecting any row
  // disables them, even while others stay selected.
  EnableLineCommands(selecting);
  // Edit mode works on the line the table stands on.
  if (SelectedLineCount() == 1) StandOnSelectedLine();
  // Any other selection ends edit mode of the line the edits show.
  if (InEditMode() && SelectedRecordNumber() != loadedRecord_) LeaveEditMode();
}

void TMainForm::StandOnSelectedLine() {
  const int row = TrxGrid->selectionModel()->selectedRows().constFirst().row();
  DM->TimeTrx.SetRecNo(TrxGridModel->RecNoOfRow(row));
}

void TMainForm::TrxGridDblClick() {
  EditMenuClick();
}

void TMainForm::TrxGridEscape() {
  ClearSelection();
  EnableLineCommands(false);
  LeaveEditMode();
}

void TMainForm::TrxGridExit(QWidget* to) {
  // Going to one of the two edits keeps a single selected row in edit mode.
  if (to == StartTimeEdit || to == StopTimeEdit) return;
  ClearSelection();
}

void TMainForm::EditMenuClick() {
  if (SelectedLineCount() < 2) {
    StartTimeEdit->setFocus(Qt::OtherFocusReason);
    return;
  }
  ShowSystemMessage(
      "Sorry, you have multiple records selected.  You can't edit more than one record at a "
      "time.  Please select again.");
  ClearSelection();
}

void TMainForm::DeleteMenuClick() {
  if (!ConfirmAction("Delete selected record(s). Are you sure?")) return;
  // Rows become bookmarks first: row numbers move as lines go.
  std::vector<engine::TBookmark> bookmarks;
  for (const QModelIndex& row : TrxGrid->selectionModel()->selectedRows()) {
    DM->TimeTrx.SetRecNo(TrxGridModel->RecNoOfRow(row.row()));
    bookmarks.push_back(DM->TimeTrx.GetBookmark());
  }
  DeleteLines(*DM, State, bookmarks);
  ShowTotals();
  ShowModified();
  ClearSelection();
  EnableLineCommands(false);
}

void TMainForm::TrxGridIButtonClick() {
  const std::vector<int> widths =
      ResetColumnWidths(TrxGrid->width(), TrxGrid->fontMetrics().horizontalAdvance(u'0'));
  ApplyColumnLayout(TrxGrid, DefaultColumnLayout(widths));
  TrxGridFit->TakeShares();
  WriteGridLayout();
}

void TMainForm::ReadGridLayout() {
  std::string text;
  if (ReadUserSetting(kGridLayoutKey, kGridLayoutValue, text) != TUserSettingRead::Read) {
    text.clear();
  }
  ApplyColumnLayout(TrxGrid, ParseColumnLayout(text));
  // The layout read gives the columns' order and proportions; they fill
  // the grid as wide as it is now.
  if (TrxGridFit) TrxGridFit->TakeShares();
}

void TMainForm::WriteGridLayout() {
  WriteUserSetting(kGridLayoutKey, kGridLayoutValue, ColumnLayoutText(CurrentColumnLayout(TrxGrid)));
}

}  // namespace horvane::app
