// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The splash window: the logo on a black panel, shown once per run while
// the main window starts, closed by its own timer.
#pragma once

#include <QDialog>
#include <QTimer>

namespace horvane::app {

class TSplashForm final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kShowMilliseconds = 3500;

  explicit TSplashForm(QWidget* parent = nullptr);

  QTimer Timer1;

  // Shows a splash window modally once per run: creates it, shows it,
  // records that it was shown and destroys it.
  static void ShowOnce();
  // The process-wide flag: set after the first showing, never cleared.
  static bool Shown();
  // For tests and callers that start without a splash.
  static void MarkShown();

 protected:
  bool event(QEvent* event) override;

 private:
  void FormActivate();
  void Timer1Timer();
};

}  // namespace horvane::app
