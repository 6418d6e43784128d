// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The maker's web pages, opened in the user's default browser. Their
// addresses are settings of the build (HORVANE_HOME_PAGE_URL and
// HORVANE_SUPPORT_PAGE_URL); a missing browser is the desktop's to report.
#pragma once

#include <QUrl>

namespace horvane::shell {

QUrl HomePageUrl();
QUrl SupportPageUrl();

void OpenHomePage();
void OpenSupportPage();

}  // namespace horvane::shell
