// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DataFixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "data/StreamTable.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsNotices.h"

namespace horvane {

// Googletest looks up PrintTo by argument-dependent lookup, so it must sit in the namespace of
// TTimeLine to be used when a failed expectation prints a line.
void PrintTo(const TTimeLine& line, std::ostream* os) {
  *os << "{" << line.RecordNumber << ", '" << line.Employee << "', " << line.Start << ", "
      << line.Stop << ", " << line.ElapsedMs << " ms}";
}

}  // namespace horvane

namespace horvane::testing {

void TDataFixture::SetUp() {
  // An unset or empty HORVANE_TEST_TMP falls back to the system temporary folder.
  const char* base = std::getenv("HORVANE_TEST_TMP");
  std::filesystem::path parent =
      base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(parent);
  std::string pattern = (parent / "data-XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in the writable buffer with unique characters and creates the
  // folder, so root_ is read from pattern only after the call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  const std::filesystem::path home = root_ / "home";
  std::filesystem::create_directories(home);
  // SetVariable records each earlier value before overwriting it, so TearDown can put the
  // environment back.
  SetVariable("HOME", home.string());
  SetVariable("XDG_CONFIG_HOME", (home / ".config").string());
  SetVariable("XDG_DATA_HOME", (home / ".local" / "share").string());
  SetVariable("XDG_DOCUMENTS_DIR", (home / "Documents").string());
  settingsFile_ = home / "Documents" / "Horvane" / "Current.ini";
  // Each test starts as a run starts: nothing said, nothing held.
  ForgetSettingsNotices();
  ForgetSettingsHeldInMemory();

  // The callback reads state_ at each call, so setting state_.CurrentEmployee before a row is
  // appended is the only way AddLine passes the employee to dm_.
  dm_.CurrentEmployee = [this] { return state_.CurrentEmployee; };
  dm_.OpenTimeTables();
}

void TDataFixture::TearDown() {
  dm_.CloseTimeTables();
  ForgetSettingsNotices();
  ForgetSettingsHeldInMemory();
  // Restoring in reverse order means that a variable saved twice ends with its earliest recorded
  // value, the one from before the test.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) {
      setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      unsetenv(it->first.c_str());
    }
  }
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void TDataFixture::SetVariable(const char* name, const std::string& value) {
  const char* old = std::getenv(name);
  // nullopt marks a variable that was unset, so TearDown unsets it rather than leaving it set to
  // an empty string.
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  setenv(name, value.c_str(), 1);
}

void TDataFixture::AddLine(const std::string& employee, const std::string& start,
                           const std::string& stop, double elapsed) {
  state_.CurrentEmployee = employee;
  dm_.TimeTrx.Append();
  dm_.TimeTrxStartTime->SetAsString(start);
  dm_.TimeTrxStopTime->SetAsString(stop);
  // elapsed is a fraction of a day; the tests pass 1.0 / 24 for one hour.
  dm_.TimeTrxElapsed->SetAsDateTime(ElapsedForStorage(elapsed));
  dm_.TimeTrx.Post();
}

std::vector<TLine> TDataFixture::Lines() {
  std::vector<TLine> lines;
  dm_.VisitLines(TLineScope::All(), [&lines](const TTimeLine& line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

std::string TDataFixture::ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty string, since the iterator starts at end of
  // stream.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TDataFixture::WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // Parent folders are created first, so a path in a folder that does not exist yet can still be
  // written.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A failed ASSERT only returns from this helper; the test is marked failed and the path is shown
  // in the message.
  ASSERT_TRUE(out.good()) << path;
}

}  // namespace horvane::testing
