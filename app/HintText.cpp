// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/HintText.h"

#include <QAction>
#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

namespace horvane::app {

// The text is split at the first bar only; any later bar stays in the long part. For example,
// "Save|Save the document" gives "Save" and "Save the document".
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

QString FitHintToLines(const QString& text, const QFontMetrics& metrics, int width, int lines) {
  // The very tall box lets the text wrap into as many lines as it needs. The height is then
  // compared with `lines` times the line spacing. The width test catches a single word too long to
  // wrap.
  const auto fits = [&](const QString& candidate) {
    const QRect box = metrics.boundingRect(QRect(0, 0, width, 1 << 16),
                                           Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, candidate);
    return box.height() <= lines * metrics.lineSpacing() && box.width() <= width;
  };
  if (fits(text)) return text;
  // Each round drops the last word, so the result is the longest run of leading whole words that
  // fits with "..." after it. Runs of spaces collapse because empty parts are skipped.
  QStringList words = text.split(u' ', Qt::SkipEmptyParts);
  while (!words.isEmpty()) {
    words.removeLast();
    const QString shorter = words.join(u' ') + QStringLiteral("...");
    if (fits(shorter)) return shorter;
  }
  // This is returned when not even the first word fits with "...".
  return QStringLiteral("...");
}

}  // namespace horvane::app
