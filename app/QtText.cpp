// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/QtText.h"

#include "engine/public/TextCodec.h"

namespace horvane::app {

QString FromStored(const std::string& stored) {
  // The stored bytes are turned into UTF-8 first, because QString::fromStdString reads its
  // argument as UTF-8.
  return QString::fromStdString(engine::Windows1252ToUtf8(stored));
}

std::optional<std::string> ToStored(const QString& text) {
  std::string stored;
  // A true answer from the converter refuses the text; `stored` is answered only when the answer
  // is false.
  if (engine::Utf8ToWindows1252(text.toStdString(), stored)) return std::nullopt;
  return stored;
}

bool Storable(const QString& text) {
  return ToStored(text).has_value();
}

}  // namespace horvane::app
