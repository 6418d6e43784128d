// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PanelParts.h"

#include <QFrame>
#include <QLabel>

#include "app/RefusedColours.h"

namespace horvane::app {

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
  palette.setColor(QPalette::Base, refused ? RefusedBase() : QColor(Qt::white));
  palette.setColor(QPalette::Text, refused ? RefusedText() : QColor(Qt::black));
  control->setPalette(palette);
}

}  // namespace horvane::app
