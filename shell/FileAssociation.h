// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Binding the document extension to the program on the desktop, per user,
// the freedesktop.org way: a MIME package that names the extension, the
// program's icon and a desktop entry that opens such documents with the
// program, all under the user's XDG data folder.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace horvane::shell {

struct TFileType {
  QString extension;    // without the dot: "hvn"
  QString typeKey;      // "Horvane"; names the MIME type, the icon and the files
  QString description;  // "Horvane File"
};

// "application/x-horvane" for the type key "Horvane".
QString MimeTypeName(const QString& typeKey);

// The MIME package (shared-mime-info XML) that gives `*.<extension>` the
// type and its description.
QString MimePackageXml(const TFileType& type);

// The Exec value that starts `programPath` with the document as `%f`.
// The path is quoted by the desktop entry rules and then escaped as a
// desktop entry string, so blanks, quotes, `$`, backslashes and `%` in it
// stay part of the one path and never become arguments or shell syntax.
// Nothing for a path that is not absolute or holds control characters,
// which a desktop entry cannot carry safely.
std::optional<QString> DesktopExecValue(const QString& programPath);

// The desktop entry that opens documents of `type` with the given Exec.
QString DesktopEntryText(const TFileType& type, const QString& execValue);

// True when the desktop already gives a file named "x.<extension>" a MIME
// type: the user's own binding, the system's, or ours from an earlier start.
bool FileTypeKnown(const QString& extension);

// What WriteFileType managed to write.
struct TFileTypeWrite {
  bool mimePackage = false;
  bool mimeRefreshed = false;  // update-mime-database ran and succeeded
  bool icon = false;
  bool desktopEntry = false;
};

// Writes the binding for `programPath` under $XDG_DATA_HOME, whatever the
// desktop knows already; each step that cannot be written is skipped.
TFileTypeWrite WriteFileType(const TFileType& type, const QString& programPath);

// The file names of the binding under $XDG_DATA_HOME.
QString MimePackagePath(const TFileType& type);
QString DesktopEntryPath(const TFileType& type);
QString IconPath(const TFileType& type);

// Makes the desktop open `*.<extension>` documents with this program,
// unless it already knows the extension: a user's own binding is never
// replaced, and a missing binding is made again at the next start. Every
// step that cannot be written is skipped silently.
void RegisterFileType(const std::string& extension, const std::string& typeKey,
                      const std::string& description);

}  // namespace horvane::shell
