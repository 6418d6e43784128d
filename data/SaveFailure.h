// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a failed write of a file was up against, in words for the operator.
#pragma once

#include <string>

namespace horvane {

// One sentence naming why writing `path` failed with the system's error
// number `error` (as ReplaceFileContents leaves it): "The folder /a/b does
// not exist.", "/a/b.hvn is a folder.", "No space is left on the
// device.", "Permission to write in the folder /a is denied." and so on.
// Empty for 0: nothing more is known than that it failed.
std::string SaveFailureCause(const std::string& path, int error);

}  // namespace horvane
