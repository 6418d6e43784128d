// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A fresh home for one test: HOME and the XDG folders point into a new
// temporary folder, restored and removed again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace horvane {

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets or, with nothing, removes an environment variable for this test.
  void SetVariable(const char* name, const std::optional<std::string>& value);

  static std::string ReadBytes(const std::filesystem::path& path);
  static void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

  std::filesystem::path root_;
  std::filesystem::path documents_;  // what XDG_DOCUMENTS_DIR names

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace horvane
