// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Small pieces the main window's panels are built from.
#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

namespace horvane::app {

// A raised panel named `name`.
void MakeRaisedPanel(QFrame* panel, const char* name);
// A label named `name`.
QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent);
// The base colour of an entry box, with black text.
void SetBase(QWidget* widget, const QColor& color);
// A hidden widget keeps its room in the layout.
void KeepPlaceWhenHidden(QWidget* widget);
// Paints a control as refused (RefusedColours.h) or back to normal.
void MarkRefused(QWidget* control, bool refused);

// Whether Ctrl+Z in `edit` undoes typing there rather than the last change
// to the cards: only an edit that holds text and has typing to undo.
bool HasTypingToUndo(const QLineEdit& edit);
// A line edit claims the window's Undo and Redo keys (Ctrl+Z; Ctrl+Shift+Z,
// Ctrl+Y) even with nothing of its own to take back. While `edit` has no
// typing to undo (or redo), the keys pressed in `focused` (the edit, or the
// date or combo box it is part of) go to the window's Undo and Redo of the
// cards instead.
void PassUndoKeysWithoutTyping(QWidget* focused, QLineEdit* edit);

}  // namespace horvane::app
