// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Undo and Redo as the window runs them: the history changes the cards,
// the window shows them again.
#include <QApplication>
#include <QLineEdit>

#include "app/CardHistory.h"
#include "app/Commands.h"
#include "app/EntryPanel.h"
#include "app/GridPanel.h"
#include "app/MainForm.h"
#include "app/PanelParts.h"
#include "app/ParameterPanel.h"

namespace horvane::app {
namespace {

// The time edit that has the focus, when it has typing of its own to undo
// (or redo): that goes first, as in any line edit. An edit whose text the
// window set (emptied after a post, a line loaded for editing) has none.
QLineEdit* TypingIn(const TEntryPanel& entry, bool redo) {
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (edit != entry.StartEdit() && edit != entry.StopEdit()) return nullptr;
  return (redo ? edit->isRedoAvailable() : HasTypingToUndo(*edit)) ? edit : nullptr;
}

}  // namespace

void TMainForm::UndoClick() {
  if (QLineEdit* edit = TypingIn(*entry_, false)) {
    edit->undo();
    return;
  }
  history_->Undo();
}

void TMainForm::RedoClick() {
  if (QLineEdit* edit = TypingIn(*entry_, true)) {
    edit->redo();
    return;
  }
  history_->Redo();
}

void TMainForm::KeepStep(TCardStep step) {
  history_->Keep(std::move(step));
  ShowModified();
}

void TMainForm::ShowUndoneCards(const std::vector<std::int32_t>& chosen) {
  // A line loaded for editing or a selection may be gone: the operator
  // starts from the card as it now is, with the lines the step gave back
  // chosen.
  ClearSelection();
  LeaveEditMode();
  EnableLineCommands(false);
  parameters_->ShowEmployeeList(session_.State.EmployeeList());
  const bool cardShown = Dm().TimeTrx.Filter() != kNoEmployeeFilter;
  parameters_->ShowEmployeeId(cardShown ? session_.State.CurrentEmployee : std::string());
  grid_->Reload();
  grid_->ChooseLines(chosen);
  ShowTotals();
  ShowModified();
  // Undoing New gives the cards back their file's name.
  ShowCaption();
}

void TMainForm::ShowHistory() {
  commands_->ShowHistory(history_->UndoStep(), history_->RedoStep());
}

}  // namespace horvane::app
