// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening and saving a document that another window or program may have
// too.
//
// Open takes the document's lock (DocumentLock.h) and asks before it opens
// a document another window has open. Save compares the file with what it
// was when this window opened or saved it (FileStamp.h) and never replaces
// another's changes without asking: the user may replace them, save under
// another name, or stop. Every question is a Yes/No box of the prompt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/DocumentFile.h"

namespace horvane {

inline constexpr std::string_view kOpenAnywayQuestion = "Do you want to open it anyway?";
inline constexpr std::string_view kReplaceAnywayQuestion = "Do you want to replace it anyway?";
inline constexpr std::string_view kSaveElsewhereQuestion =
    "Do you want to save your work under another name?";

// "<path> has been changed on disk since it was opened or saved here.  Do
// you want to replace it with your work?"
std::string ChangedOnDiskQuestion(const std::string& path);

// Open once the file is chosen: when another window has the document, asks
// (the holder named, No the default) whether to open it anyway; then loads
// it. On success the document name, path and data folder follow the file,
// TimeTrx shows only the lines without an employee, BatchTotal is the sum
// of all lines, and the window holds the file's lock (unless another had
// it) and its stamp. False when the user stopped or the load failed; the
// work is then as it was.
bool OpenDocumentAt(TDocumentContext& context, const std::string& path);

// Save once the file is chosen. When `path` is the document's own file and
// the file changed on disk since this window opened or saved it, asks
// whether to replace it (No the default); on No, whether to save under
// another name (a save dialog) or stop. When `path` is another document
// that another window has open, asks whether to replace it anyway. On
// success the lock and stamp follow the file saved, and the answer is its
// path; nothing when nothing was saved.
std::optional<std::string> SaveDocumentGuarded(TDocumentContext& context, std::string path);

}  // namespace horvane
