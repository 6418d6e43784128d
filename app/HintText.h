// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Hints as the windows carry them: one text, a short part, "|", a long part.
//
// The short part is the tool tip, the long part goes to the status bar. A
// hint without "|" serves as both.
#pragma once

#include <QString>

class QAction;
class QFontMetrics;
class QWidget;

namespace horvane::app {

struct THint {
  QString shortText;
  QString longText;
};

THint SplitHint(const QString& hint);

// Tool tip and status tip of `widget` (or `action`) from one hint text.
void SetHint(QWidget* widget, const QString& hint);
void SetHint(QAction* action, const QString& hint);

// The same from the two parts given apart.
void SetHint(QWidget* widget, const QString& toolTip, const QString& statusTip);
void SetHint(QAction* action, const QString& toolTip, const QString& statusTip);

// A long hint for a status line `width` pixels wide that shows at most
// `lines` lines: the whole text when it wraps into them, else as many
// whole words as fit with "..." after the last.
QString FitHintToLines(const QString& text, const QFontMetrics& metrics, int width, int lines);

}  // namespace horvane::app
