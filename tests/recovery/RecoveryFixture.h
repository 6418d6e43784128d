// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The data tests' world (a temporary home, open time tables, a scripted
// prompt) with a recovery folder of its own and work to keep.
#pragma once

#include <filesystem>
#include <string>

#include "DataFixture.h"
#include "data/DocumentFile.h"

namespace horvane::testing {

class TRecoveryFixture : public TDataFixture {
 protected:
  void SetUp() override;

  // Posts `count` lines for the current employee through the entry path,
  // 24-hour texts, each a different length of time.
  void PostLines(int count);
  // The employee list, the pay date and settings lines of a document.
  void FillSmallParts();
  // The recovery folder, ending with "/".
  std::string Folder() const { return folder_.string() + "/"; }

  std::filesystem::path folder_;
};

}  // namespace horvane::testing
