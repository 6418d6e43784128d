// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/WebLinks.h"

#include <QDesktopServices>

namespace horvane::shell {

// Both addresses are taken from build macros at compile time. The open functions below ignore
// openUrl's return value, so callers learn nothing either way.
QUrl HomePageUrl() {
  return QUrl(QStringLiteral(HORVANE_HOME_PAGE_URL));
}

QUrl SupportPageUrl() {
  return QUrl(QStringLiteral(HORVANE_SUPPORT_PAGE_URL));
}

void OpenHomePage() {
  QDesktopServices::openUrl(HomePageUrl());
}

void OpenSupportPage() {
  QDesktopServices::openUrl(SupportPageUrl());
}

}  // namespace horvane::shell
