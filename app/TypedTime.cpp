// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/TypedTime.h"

#include <QRegularExpression>

namespace horvane::app {

QString WidenHourWithHalf(const QString& typed, bool entryUnits, bool clock24) {
  if (clock24) return typed;
  static const QRegularExpression hourWithHalf(QStringLiteral("^\\s*(\\d{1,2})([AaPp])[Mm]?\\s*$"));
  const QRegularExpressionMatch match = hourWithHalf.match(typed);
  if (!match.hasMatch()) return typed;
  // The hour is not judged here: "13P" widens to "13:00PM", which the
  // core then refuses as it refuses "13:00PM" typed in full.
  return match.captured(1).rightJustified(2, u'0') + (entryUnits ? u':' : u'.') +
         QStringLiteral("00") + match.captured(2).toUpper() + u'M';
}

QString TimeTypingHint(bool entryUnits, bool clock24) {
  if (entryUnits) {
    return clock24 ? QStringLiteral("Type the time as HH:MM, for example 17:30.")
                   : QStringLiteral("Type the time as HH:MM with AM or PM, for example 05:30PM.");
  }
  return clock24 ? QStringLiteral("Type the time as HH.hh, for example 17.50.")
                 : QStringLiteral("Type the time as HH.hh with AM or PM, for example 05.50PM.");
}

}  // namespace horvane::app
