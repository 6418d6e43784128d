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
