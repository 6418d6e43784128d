// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help topics the program asks for by number, and the page of the
// help folder that answers each.
#pragma once

#include <QString>

namespace horvane::shell {

inline constexpr int kHelpSettings = 1600;          // the settings dialog
inline constexpr int kHelpEntryMinutes = 2300;      // typing times in hours and minutes
inline constexpr int kHelpEntryHundredths = 2400;   // typing times in hours and hundredths
inline constexpr int kHelpPay = 2500;               // pay rules and rates

// The table of contents.
inline const QString kHelpContentsPage = QStringLiteral("index.html");

// The page of `topic`; empty for a number no page answers.
QString HelpPageOf(int topic);

}  // namespace horvane::shell
