// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where a document's settings lines come from and go to.
//
// A save puts the lines of the settings file into the document; a load puts
// the document's lines back. The program works on the user's own settings
// file; the command-line tool keeps the lines in memory, so that reading or
// making a document never touches the user's settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace horvane {

class TSettingsLinesStore {
 public:
  virtual ~TSettingsLinesStore() = default;
  // The lines of the settings file, or nothing when there is no such file.
  virtual std::optional<std::vector<std::string>> ReadLines() = 0;
  // Replaces the settings file with `lines`. A file that cannot be written
  // keeps the lines in memory instead and says so once (SettingsFile.h):
  // the load that asked goes on.
  virtual void WriteLines(const std::vector<std::string>& lines) = 0;
};

// The user's settings file "<base name>.ini" in the settings folder.
class TSettingsFileLines final : public TSettingsLinesStore {
 public:
  explicit TSettingsFileLines(std::string baseName = "Current") : baseName_(std::move(baseName)) {}
  std::optional<std::vector<std::string>> ReadLines() override;
  void WriteLines(const std::vector<std::string>& lines) override;

 private:
  std::string baseName_;
};

// Settings lines held in memory; no lines at all stands for a missing file.
class TMemorySettingsLines final : public TSettingsLinesStore {
 public:
  TMemorySettingsLines() = default;
  explicit TMemorySettingsLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::optional<std::vector<std::string>> ReadLines() override { return lines_; }
  void WriteLines(const std::vector<std::string>& lines) override { lines_ = lines; }
  const std::optional<std::vector<std::string>>& Lines() const { return lines_; }

 private:
  std::optional<std::vector<std::string>> lines_;
};

}  // namespace horvane
