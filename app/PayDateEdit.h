// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pay period date edit: MM/dd/yyyy with a calendar, and two-digit
// years read with the epoch 1950 (50 to 99 are 1950 to 1999, 00 to 49 are
// 2000 to 2049), as operators type them.
#pragma once

#include <QDateEdit>

namespace horvane::app {

class TPayDateEdit final : public QDateEdit {
  Q_OBJECT

 public:
  static constexpr int kTwoDigitYearEpoch = 1950;

  explicit TPayDateEdit(QWidget* parent = nullptr);

  // The four-digit year of a typed two-digit year.
  static int ExpandYear(int twoDigitYear);

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  // Tab leaves the edit at once, as in every other field of the window,
  // instead of walking its month, day and year; "/" and the arrow keys move
  // between those. Only the Tab key is caught: the edit's own step to the
  // next part on a typed "/" goes the same way inside Qt, and must stay
  // in the edit.
  bool event(QEvent* event) override;
};

}  // namespace horvane::app
