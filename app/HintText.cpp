// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/HintText.h"

#include <QAction>
#include <QWidget>

namespace horvane::app {

THint SplitHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  if (bar < 0) return {hint, hint};
  return {hint.left(bar), hint.mid(bar + 1)};
}

void SetHint(QWidget* widget, const QString& toolTip, const QString& statusTip) {
  widget->setToolTip(toolTip);
  widget->setStatusTip(statusTip);
}

void SetHint(QAction* action, const QString& toolTip, const QString& statusTip) {
  action->setToolTip(toolTip);
  action->setStatusTip(statusTip);
}

void SetHint(QWidget* widget, const QString& hint) {
  const THint parts = SplitHint(hint);
  SetHint(widget, parts.shortText, parts.longText);
}

void SetHint(QAction* action, const QString& hint) {
  const THint parts = SplitHint(hint);
  SetHint(action, parts.shortText, parts.longText);
}

}  // namespace horvane::app
