// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Text between the window and the core.
//
// The core keeps text as the documents store it, in Windows-1252; Qt works
// in Unicode. Every text crosses here, through the core's one converter, so
// that a character the documents cannot hold is refused at the edge instead
// of being mangled on the way in.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace horvane::app {

// Stored (Windows-1252) text for display.
QString FromStored(const std::string& stored);

// `text` as the core stores it, or nothing when it holds a character that
// Windows-1252 cannot represent.
std::optional<std::string> ToStored(const QString& text);

// True when every character of `text` can be stored.
bool Storable(const QString& text);

// Outside text (UTF-8: messages, file paths) to and from Qt.
inline QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }
inline std::string ToUtf8(const QString& text) { return text.toStdString(); }

}  // namespace horvane::app
