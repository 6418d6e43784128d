// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/MoneyText.h"

namespace horvane::print {

QString CurrencyText(std::int64_t cents, const QLocale& locale) {
  const bool negative = cents < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  const auto whole = static_cast<qulonglong>(magnitude / 100);
  const auto fraction = static_cast<qulonglong>(magnitude % 100);
  QString amount = locale.toString(whole) + locale.decimalPoint();
  if (fraction < 10) amount += locale.zeroDigit();
  amount += locale.toString(fraction);
  // The locale's pattern for one unit, plus or minus, with the one's digit
  // replaced by the amount.
  QString pattern = locale.toCurrencyString(negative ? qlonglong{-1} : qlonglong{1});
  const QString one = locale.toString(qlonglong{1});
  const qsizetype at = pattern.lastIndexOf(one);
  if (at < 0) return (negative ? locale.negativeSign() : QString()) + amount;
  return pattern.replace(at, one.size(), amount);
}

std::string ReportMoneyText(std::int64_t cents) {
  return CurrencyText(cents).toStdString();
}

}  // namespace horvane::print
