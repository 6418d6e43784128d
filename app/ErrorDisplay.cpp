// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ErrorDisplay.h"

#include <QApplication>

#include "app/QtText.h"
#include "data/Prompt.h"

namespace horvane::app {

// RunHandler catches this exception and ends the handler without a message box.
void Abort() {
  throw ESilentAbort();
}

void ShowErrorMessage(const QString& message) {
  // An empty application name gives the title "Horvane".
  const QString title = QApplication::applicationName().isEmpty()
                            ? QStringLiteral("Horvane")
                            : QApplication::applicationName();
  CurrentPrompt().ShowMessageBox(
      {ToUtf8(message), ToUtf8(title), TMsgButtons::Ok, TMsgIcon::Stop, TMsgResult::Ok});
}

bool RunHandler(const std::function<void()>& handler) {
  // ESilentAbort derives from std::exception, so it must be caught first; otherwise its text would
  // be shown as an error.
  try {
    handler();
    return true;
  } catch (const ESilentAbort&) {
  } catch (const std::exception& error) {
    ShowErrorMessage(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowErrorMessage(QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace horvane::app
