// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The login name of the user running the program.
#pragma once

#include <string>

namespace horvane::print {

// The account's name from the user database, or $USER or $LOGNAME when
// it has none; "" when nothing tells.
std::string LoginName();

}  // namespace horvane::print
