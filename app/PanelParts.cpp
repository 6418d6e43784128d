// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PanelParts.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "app/RefusedColours.h"

namespace horvane::app {

// The frame is named as well as shaped, so that the panel can be found by its object name.
void MakeRaisedPanel(QFrame* panel, const char* name) {
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
}

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

void SetBase(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, color);
  // The text is set black together with the base, so the box reads the same whatever text colour
  // its palette had before.
  palette.setColor(QPalette::Text, Qt::black);
  widget->setPalette(palette);
}

void KeepPlaceWhenHidden(QWidget* widget) {
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
}

void MarkRefused(QWidget* control, bool refused) {
  QPalette palette = control->palette();
  // Not refused goes back to a white base and black text, not to the palette the control had
  // before, so a base set earlier by SetBase is lost here.
  palette.setColor(QPalette::Base, refused ? RefusedBase() : QColor(Qt::white));
  palette.setColor(QPalette::Text, refused ? RefusedText() : QColor(Qt::black));
  control->setPalette(palette);
}

bool HasTypingToUndo(const QLineEdit& edit) {
  // An empty edit has none: its history holds only the window's own
  // emptying after a post, which Ctrl+Z must not bring back.
  return !edit.text().isEmpty() && edit.isUndoAvailable();
}

namespace {

// Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y: the window's Undo and Redo keys.
bool IsUndoKey(const QKeyEvent& key, bool redo) {
  // The key and its modifiers are compared exactly, so Ctrl+Shift+Z never counts as Undo;
  // matches() adds the platform's own standard sequence.
  const QKeyCombination combination = key.keyCombination();
  if (redo) {
    return combination == (Qt::CTRL | Qt::SHIFT | Qt::Key_Z) ||
           combination == (Qt::CTRL | Qt::Key_Y) || key.matches(QKeySequence::Redo);
  }
  return combination == (Qt::CTRL | Qt::Key_Z) || key.matches(QKeySequence::Undo);
}

// The filter is a child of `focused` and goes with it; `edit_` is a QPointer, so once the edit is
// destroyed every event passes on unchanged.
class TUndoKeysFilter final : public QObject {
 public:
  TUndoKeysFilter(QWidget* focused, QLineEdit* edit) : QObject(focused), edit_(edit) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A line edit accepts ShortcutOverride for its undo keys, which keeps the window's shortcut
    // from firing; ignoring the event and returning true hides it from the edit, so the window's
    // Undo or Redo runs instead.
    if (event->type() != QEvent::ShortcutOverride || !edit_) {
      return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((IsUndoKey(*key, false) && !HasTypingToUndo(*edit_)) ||
        (IsUndoKey(*key, true) && !edit_->isRedoAvailable())) {
      event->ignore();
      return true;
    }
    // With typing to take back, the edit sees the override as usual and undoes its own text.
    return false;
  }

 private:
  QPointer<QLineEdit> edit_;
};

}  // namespace

void PassUndoKeysWithoutTyping(QWidget* focused, QLineEdit* edit) {
  focused->installEventFilter(new TUndoKeysFilter(focused, edit));
}

}  // namespace horvane::app
