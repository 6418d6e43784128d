// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/HorvaneApplication.h"

#include <QEvent>

#include "app/ErrorDisplay.h"

namespace horvane::app {
namespace {

bool toolTipsEnabled = true;

// Eats tool-tip events while hints are off. Installed on the application,
// so it sees the events of every window, dialogs included.
class TToolTipGate final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!toolTipsEnabled && event->type() == QEvent::ToolTip) return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

THorvaneApplication::THorvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {
  installEventFilter(new TToolTipGate(this));
}

bool THorvaneApplication::notify(QObject* receiver, QEvent* event) {
  bool result = false;
  RunHandler([&] { result = QApplication::notify(receiver, event); });
  return result;
}

void SetToolTipsEnabled(bool enabled) {
  toolTipsEnabled = enabled;
}

bool ToolTipsEnabled() {
  return toolTipsEnabled;
}

}  // namespace horvane::app
