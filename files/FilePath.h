// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A path split at its last "/" into the folder and the name in it.
#pragma once

#include <string>

namespace horvane {

// The folder of `path`, without a final "/": "." for a bare file name and
// "/" for a file in the root.
std::string FolderOfPath(const std::string& path);

// The name of `path` without its folder: "pay.hvn" for "/home/ann/pay.hvn",
// the whole of a bare name.
std::string FileNameOf(const std::string& path);

}  // namespace horvane
