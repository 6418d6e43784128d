// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TempHome.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "settings/SettingsFile.h"
#include "settings/SettingsNotices.h"

namespace horvane {

// Uses HORVANE_TEST_TMP when it is set and not empty, else the system temp folder. mkdtemp fills
// the six X's in place, so the pattern must be a writable buffer, and it becomes root_ only after
// that succeeded. HOME and the XDG folders point into root_. Only root/home is made, so tests can
// watch the documents folder get created.
void TempHome::SetUp() {
  const char* base = std::getenv("HORVANE_TEST_TMP");
  std::filesystem::path parent =
      base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(parent);
  std::string pattern = (parent / "settings-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  documents_ = root_ / "home" / "Documents";
  SetVariable("HOME", (root_ / "home").string());
  SetVariable("XDG_CONFIG_HOME", (root_ / "home" / ".config").string());
  SetVariable("XDG_DATA_HOME", (root_ / "home" / ".local" / "share").string());
  SetVariable("XDG_DOCUMENTS_DIR", documents_.string());
  std::filesystem::create_directories(root_ / "home");
  // Each test starts as a run starts: nothing said, nothing held.
  ForgetSettingsNotices();
  ForgetSettingsHeldInMemory();
}

// Restores variables newest first, so one set twice ends at the value it had before the first set.
// For example, XDG_DOCUMENTS_DIR saved in SetUp and again in a test is put back to the test's
// saved value, then to the original. Removal errors are ignored, and an empty root_ from a failed
// SetUp removes nothing.
void TempHome::TearDown() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) {
      setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      unsetenv(it->first.c_str());
    }
  }
  saved_.clear();
  ForgetSettingsNotices();
  ForgetSettingsHeldInMemory();
  std::error_code ignored;
  if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

// Every call records the old value, even for a variable already set in this test; TearDown's
// reverse order makes that right.
void TempHome::SetVariable(const char* name, const std::optional<std::string>& value) {
  const char* old = std::getenv(name);
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// Binary mode keeps CR bytes; a missing file reads as empty text.
std::string TempHome::ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the parent folders first. Binary and trunc write the bytes exactly, NUL and CR included.
// The ASSERT ends only this helper, not the test that called it.
void TempHome::WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

}  // namespace horvane
