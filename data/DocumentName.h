// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The document name and the window caption built from it.
#pragma once

#include <string>

namespace horvane {

// The file name of `path` without its folder and cut before its first ".":
// "/home/ann/pay.period.hvn" gives "pay". An empty path gives "".
std::string DocumentNameFromPath(const std::string& path);

// "Horvane - " followed by the document name, or "Horvane" alone when the
// name is empty.
std::string CaptionForDocument(const std::string& documentName);

}  // namespace horvane
