// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PayDateEdit.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace horvane::app {
namespace {

// A date whose year was typed with two digits: "12/13/26".
const QRegularExpression& ShortYearDate() {
  static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2})$"));
  return pattern;
}

}  // namespace

TPayDateEdit::TPayDateEdit(QWidget* parent) : QDateEdit(parent) {
  setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  setCalendarPopup(true);
  setMinimumDate(QDate(1753, 1, 1));
  setMaximumDate(QDate(9999, 12, 31));
}

int TPayDateEdit::ExpandYear(int twoDigitYear) {
  const int century = kTwoDigitYearEpoch / 100 * 100;
  int year = century + twoDigitYear;
  if (year < kTwoDigitYearEpoch) year += 100;
  return year;
}

QValidator::State TPayDateEdit::validate(QString& input, int& pos) const {
  // A two-digit year is a date still being typed; fixup completes it.
  if (ShortYearDate().match(input).hasMatch()) return QValidator::Intermediate;
  return QDateEdit::validate(input, pos);
}

void TPayDateEdit::fixup(QString& input) const {
  const QRegularExpressionMatch match = ShortYearDate().match(input);
  if (match.hasMatch()) {
    const QDate date(ExpandYear(match.captured(3).toInt()), match.captured(1).toInt(),
                     match.captured(2).toInt());
    if (date.isValid()) {
      input = date.toString(displayFormat());
      return;
    }
  }
  QDateEdit::fixup(input);
}

bool TPayDateEdit::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
      // The typed text is read as on any other way out of the edit.
      QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab);
      return true;
    }
  }
  return QDateEdit::event(event);
}

}  // namespace horvane::app
