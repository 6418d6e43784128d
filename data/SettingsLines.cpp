// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/SettingsLines.h"

#include "settings/SettingsFile.h"

namespace horvane {

std::optional<std::vector<std::string>> TSettingsFileLines::ReadLines() {
  return ReadSettingsFileLines(baseName_);
}

void TSettingsFileLines::WriteLines(const std::vector<std::string>& lines) {
  WriteSettingsFileLines(baseName_, lines);
}

}  // namespace horvane
