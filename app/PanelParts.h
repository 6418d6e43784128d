// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Small pieces the main window's panels are built from.
#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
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

}  // namespace horvane::app
