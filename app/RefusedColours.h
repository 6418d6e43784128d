// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The colours of a refused entry (a time, the pay date, an empty employee
// ID): plainly red, with text that stays readable on it. White on this red
// is 6.5 : 1, where the 4.5 : 1 of WCAG AA is asked of normal text; black on
// pure red reaches only 5.3 : 1 and reads dark and heavy.
#pragma once

#include <QColor>

namespace horvane::app {

inline QColor RefusedBase() {
  return QColor(0xC0, 0x00, 0x00);
}

inline QColor RefusedText() {
  return QColor(Qt::white);
}

// The contrast ratio of two colours as WCAG 2 defines it, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace horvane::app
