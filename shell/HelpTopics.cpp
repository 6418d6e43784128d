// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/HelpTopics.h"

namespace horvane::shell {

// Maps each topic number from HelpTopics.h to its page file. Any other number gives an empty name,
// which THelpWindow::ShowPage turns into the table of contents.
QString HelpPageOf(int topic) {
  switch (topic) {
    case kHelpSettings:
      return QStringLiteral("settings.html");
    case kHelpEntryMinutes:
      return QStringLiteral("entry-minutes.html");
    case kHelpEntryHundredths:
      return QStringLiteral("entry-hundredths.html");
    case kHelpPay:
      return QStringLiteral("pay.html");
    default:
      return {};
  }
}

}  // namespace horvane::shell
