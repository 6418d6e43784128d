// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A fresh world for one data-module test: HOME and the XDG folders point
// into a new temporary folder, the time card tables are open and empty, and
// the prompt answers from a script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedPrompt.h"
#include "data/DM.h"
#include "data/DocumentFile.h"
#include "data/DocumentState.h"
#include "data/SettingsLines.h"
#include "data/TimeLine.h"

namespace horvane {

// How a failed expectation shows a line.
void PrintTo(const TTimeLine& line, std::ostream* os);

}  // namespace horvane

namespace horvane::testing {

// One time line as the table holds it.
using TLine = TTimeLine;

class TDataFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Posts a line for `employee` as the entry path does.
  void AddLine(const std::string& employee, const std::string& start, const std::string& stop,
               double elapsed);
  // Every line in record-number order, whatever filters are set.
  std::vector<TLine> Lines();

  static std::string ReadBytes(const std::filesystem::path& path);
  static void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

  std::filesystem::path root_;
  std::filesystem::path settingsFile_;  // the user's Current.ini
  TScriptedPrompt prompt_;
  TDM dm_;
  TDocumentState state_;
  TSettingsFileLines settings_;
  TCurrentSettings settingsInForce_;
  TDocumentContext context_{dm_, state_, settings_, settingsInForce_};

 private:
  void SetVariable(const char* name, const std::string& value);
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace horvane::testing
