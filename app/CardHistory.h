// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TCardHistory: the window's undo history of the time cards, a QUndoStack
// of the steps the core keeps (data/CardStep.h).
//
// The window makes each change through the core as before and hands the
// step that made it to Keep; the history never makes a change of its own
// except by undoing or redoing one. Its clean state is the document as
// last saved (or as Open, New or Clear left it, with nothing to save), and
// it decides the data module's Modified flag after every undo and redo.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/CardStep.h"

class QUndoStack;

namespace horvane {
class TSession;
}

namespace horvane::app {

class TCardHistory final : public QObject {
  Q_OBJECT

 public:
  TCardHistory(TSession& session, QObject* parent);
  ~TCardHistory() override;

  // Keeps a step already done, as the last one; whatever was undone before
  // it can no longer be redone.
  void Keep(TCardStep step);
  // The cards as they are now hold nothing unsaved.
  void MarkSaved();
  // Something the history does not keep (the pay data) changed: no state
  // of the cards is the saved document any more, until the next save.
  void MarkChangedBeside();
  // A document opened or recovered starts a history of its own.
  void Forget();

  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  // The names of the steps Undo and Redo would take, "" for none.
  QString UndoStep() const;
  QString RedoStep() const;
  // The memory the kept steps hold.
  std::size_t Bytes() const;

 signals:
  // An undo or redo changed the cards; the window shows them, with the
  // lines of these record numbers chosen (those a delete or an edit took
  // away, when undone; an edit's new line, when redone).
  void Applied(const std::vector<std::int32_t>& chosen);
  // What Undo and Redo would take changed.
  void Changed();
  // An undo or redo could not apply and changed nothing; the history is
  // forgotten, since the steps no longer match the cards.
  void Failed(const QString& message);

 private:
  class TStepCommand;
  // Undoes or redoes `step`, the stack's index then being `index`.
  void Apply(const TCardStep& step, bool redo, int index);

  TSession& session_;
  QUndoStack* stack_;
  std::size_t bytes_ = 0;
  // Set by a step that left nothing unsaved by its own account (New's
  // file): the stack's clean state moves to where it now stands.
  bool settled_ = false;
};

}  // namespace horvane::app
