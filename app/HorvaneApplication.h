// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application object: the title, the general error display around
// every event, and the program-wide switch for tool-tip hints.
#pragma once

#include <QApplication>

namespace horvane::app {

class THorvaneApplication final : public QApplication {
  Q_OBJECT

 public:
  THorvaneApplication(int& argc, char** argv);

  // An error that escapes an event handler ends up here: its message is
  // shown and the program goes on.
  bool notify(QObject* receiver, QEvent* event) override;
};

// Tool-tip hints for the whole program on or off. Off, no tool tip shows
// anywhere; status texts still reach the status bars.
void SetToolTipsEnabled(bool enabled);
bool ToolTipsEnabled();

}  // namespace horvane::app
