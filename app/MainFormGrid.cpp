// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time card grid: selection and the line commands, Edit and Delete,
// Escape, and leaving the grid.
#include <QLineEdit>

#include "app/EntryPanel.h"
#include "app/ErrorDisplay.h"
#include "app/GridPanel.h"
#include "app/MainForm.h"
#include "data/CardEntry.h"
#include "data/DM.h"
#include "data/Prompt.h"

namespace horvane::app {

void TMainForm::ClearSelection() {
  grid_->ClearSelection();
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
  Dm().TimeTrx.SetRecNo(grid_->SelectedRecNos().front());
}

std::int32_t TMainForm::SelectedRecordNumber() {
  if (SelectedLineCount() != 1) return 0;
  StandOnSelectedLine();
  return Dm().TimeTrxRecordNumber->AsInteger();
}

void TMainForm::TrxGridEscape() {
  ClearSelection();
  EnableLineCommands(false);
  LeaveEditMode();
}

void TMainForm::TrxGridExit(QWidget* to) {
  // Going to one of the two edits keeps a single selected row in edit mode.
  if (to == entry_->StartEdit() || to == entry_->StopEdit()) return;
  ClearSelection();
}

void TMainForm::EditMenuClick() {
  if (SelectedLineCount() < 2) {
    entry_->StartEdit()->setFocus(Qt::OtherFocusReason);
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
  for (const std::int32_t recNo : grid_->SelectedRecNos()) {
    Dm().TimeTrx.SetRecNo(recNo);
    bookmarks.push_back(Dm().TimeTrx.GetBookmark());
  }
  KeepStep(DeleteLinesStep(Dm(), session_.State, bookmarks));
  ShowTotals();
  ShowModified();
  ClearSelection();
  EnableLineCommands(false);
}

}  // namespace horvane::app
