// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/CardHistory.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <exception>
#include <utility>

#include "app/QtText.h"
#include "data/Session.h"

namespace horvane::app {

// One kept step on the stack. The stack redoes a command as it is pushed;
// the step was done already, so that first redo does nothing.
class TCardHistory::TStepCommand final : public QUndoCommand {
 public:
  TStepCommand(TCardHistory& history, TCardStep step)
      : QUndoCommand(FromUtf8(step.Name)), history_(history), step_(std::move(step)) {}

  void undo() override { history_.Apply(step_, false, history_.stack_->index()); }
  void redo() override {
    if (pushed_) {
      pushed_ = false;
      return;
    }
    history_.Apply(step_, true, history_.stack_->index());
  }

  std::size_t Bytes() const {
    // Qt's private part of a command: its text and action text (UTF-16),
    // its list of children and a few flags, with the heap's headers.
    constexpr std::size_t kQtPrivate = 96;
    return sizeof *this - sizeof step_ + step_.Bytes() + kQtPrivate +
           static_cast<std::size_t>(text().capacity() + actionText().capacity()) * 2;
  }

 private:
  TCardHistory& history_;
  TCardStep step_;
  bool pushed_ = true;
};

TCardHistory::TCardHistory(TSession& session, QObject* parent)
    : QObject(parent), session_(session), stack_(new QUndoStack(this)) {
  stack_->setObjectName(QStringLiteral("cardHistory"));
  connect(stack_, &QUndoStack::indexChanged, this, &TCardHistory::Changed);
  connect(stack_, &QUndoStack::cleanChanged, this, &TCardHistory::Changed);
}

TCardHistory::~TCardHistory() = default;

void TCardHistory::Keep(TCardStep step) {
  stack_->push(new TStepCommand(*this, std::move(step)));
  // A change that leaves nothing to save (Clear, New) is a clean state.
  if (!session_.Dm.Modified) stack_->setClean();
}

void TCardHistory::MarkSaved() {
  if (!session_.Dm.Modified) stack_->setClean();
}

void TCardHistory::MarkChangedBeside() {
  stack_->resetClean();
}

void TCardHistory::Forget() {
  stack_->clear();
  // Recovered work that was never saved has no clean state to go back to.
  if (session_.Dm.Modified) stack_->resetClean();
  emit Changed();
}

void TCardHistory::Undo() {
  settled_ = false;
  stack_->undo();
  if (settled_) stack_->setClean();
}

void TCardHistory::Redo() {
  settled_ = false;
  stack_->redo();
  if (settled_) stack_->setClean();
}

bool TCardHistory::CanUndo() const {
  return stack_->canUndo();
}

bool TCardHistory::CanRedo() const {
  return stack_->canRedo();
}

QString TCardHistory::UndoStep() const {
  return stack_->undoText();
}

QString TCardHistory::RedoStep() const {
  return stack_->redoText();
}

std::size_t TCardHistory::Bytes() const {
  std::size_t bytes = sizeof *this;
  for (int i = 0; i < stack_->count(); ++i) {
    bytes += static_cast<const TStepCommand*>(stack_->command(i))->Bytes();
  }
  return bytes;
}

void TCardHistory::Apply(const TCardStep& step, bool redo, int index) {
  const int target = redo ? index + 1 : index - 1;
  const bool modified = target != stack_->cleanIndex();
  try {
    settled_ = redo ? RedoCardStep(session_.Dm, session_.State, step, modified)
                    : UndoCardStep(session_.Dm, session_.State, step, modified);
  } catch (const std::exception& error) {
    // The stack moves on whatever happened; it may not be cleared from
    // inside its own undo.
    const QString message = FromUtf8(error.what());
    QMetaObject::invokeMethod(
        this,
        [this, message] {
          Forget();
          emit Failed(message);
        },
        Qt::QueuedConnection);
    return;
  }
  std::vector<std::int32_t> chosen;
  if (!step.RenewsTable && !step.Removed.Empty()) {
    (redo ? step.Added : step.Removed).ForEach([&chosen](const TTimeLine& line) {
      chosen.push_back(line.RecordNumber);
    });
  }
  emit Applied(chosen);
}

}  // namespace horvane::app
