// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Money from integer cents in a locale's currency format: the same text
// the locale gives the amount itself, symbol, grouping, decimal sign and
// digits included, without a floating-point step on the way.
#include <gtest/gtest.h>

#include <QLocale>
#include <cstdint>

#include "print/MoneyText.h"

namespace horvane::testing {
namespace {

TEST(MoneyTextTest, CentsReadAsTheLocaleWritesTheAmount) {
  const QLocale locales[] = {
      QLocale(QLocale::English, QLocale::UnitedStates),
      QLocale(QLocale::German, QLocale::Germany),
      QLocale(QLocale::French, QLocale::France),
      QLocale(QLocale::Hindi, QLocale::India),
      QLocale(QLocale::Arabic, QLocale::Egypt),
      QLocale(QLocale::Japanese, QLocale::Japan),
      QLocale::c(),
  };
  // Up to a billion, every amount is exact in a double with two decimals,
  // so the locale's own text of the amount is the oracle.
  const std::int64_t amounts[] = {0, 1, 5, 10, 99, 1850, 123456, 99'999'999, 100'000'000'000};
  for (const QLocale& locale : locales) {
    for (const std::int64_t cents : amounts) {
      SCOPED_TRACE(locale.name().toStdString() + " " + std::to_string(cents));
      EXPECT_EQ(
          print::CurrencyText(cents, locale).toStdString(),
          locale.toCurrencyString(static_cast<double>(cents) / 100, QString(), 2).toStdString());
    }
  }
  EXPECT_EQ(print::CurrencyText(123456, QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral("$1,234.56"));
}

TEST(MoneyTextTest, AmountsBeyondADoublesCentsStayExact) {
  // 2^53 + 1 cents: a double would lose the last cent.
  const std::int64_t cents = 9'007'199'254'740'993;
  EXPECT_EQ(print::CurrencyText(cents, QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral("$90,071,992,547,409.93"));
}

}  // namespace
}  // namespace horvane::testing
