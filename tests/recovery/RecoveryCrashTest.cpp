// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A program killed after keying lines in leaves a sound recovery document
// that holds every line; the next start offers it, Yes restores the work
// and No keeps it aside as a document.
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "RecoveryFixture.h"
#include "data/DocumentName.h"
#include "driver/CrashWork.h"
#include "recovery/RecoveryKeeper.h"
#include "recovery/RecoveryOffer.h"

// POSIX has programs declare environ themselves; passing it to posix_spawn gives the driver this
// process's environment.
extern char** environ;

namespace horvane::testing {
namespace {

namespace fs = std::filesystem;

// Each test spawns a separate driver process that keys lines in and is killed, then inspects what
// that process left in Folder().
class RecoveryCrashTest : public TRecoveryFixture {
 protected:
  // Runs the driver to its SIGKILL.
  void RunKilledDriver(int lines) {
    // argv points into the buffers of count and folder, so both must outlive posix_spawn; the
    // const_cast only meets posix_spawn's char* const signature.
    const std::string count = std::to_string(lines);
    const std::string folder = Folder();
    char* argv[] = {const_cast<char*>(HORVANE_CRASH_DRIVER), const_cast<char*>(folder.c_str()),
                    const_cast<char*>(count.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, HORVANE_CRASH_DRIVER, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    // Waits for this one child; the status must show death by SIGKILL, so the leftovers are those
    // of a killed program rather than one that ended on its own.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the driver ended otherwise: " << status;
  }

  static int CheckWithTool(const std::string& path) {
    // The path is quoted for the shell and the tool's output is discarded; only the exit status is
    // used.
    const std::string command =
        std::string("\"") + HORVANE_CLI + "\" check \"" + path + "\" > /dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, so a tool ended by a signal yields -1 instead of an exit
    // code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::int64_t SumMs(const std::vector<TLine>& lines) {
    // The sum is kept in 64 bits and compared exactly against crash::TotalMs.
    std::int64_t sum = 0;
    for (const TLine& line : lines) sum += line.ElapsedMs;
    return sum;
  }
};

TEST_F(RecoveryCrashTest, AKilledProgramLeavesASoundDocumentWithEveryLine) {
  constexpr int kLines = 3001;
  // The driver keys in 3001 lines before the kill, and every one of them must be in the leftover
  // document.
  RunKilledDriver(kLines);
  std::vector<recovery::TLeftover> left = recovery::FindLeftovers(Folder());
  // A single killed driver leaves exactly one slot behind.
  ASSERT_EQ(left.size(), 1u);
  const std::string document = left[0].DocumentFile();
  EXPECT_EQ(left[0].DocumentPath(), crash::kDocumentPath);
  // An exit status of 0 from the tool's check means the document is sound.
  EXPECT_EQ(CheckWithTool(document), 0);

  ASSERT_TRUE(LoadDocument(context_, document));
  const std::vector<TLine> lines = Lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
  // Record numbers count from 1, and employees alternate between the two entries of
  // crash::kEmployees by the parity of the index.
  for (int i = 0; i < kLines; ++i) {
    const TLine& line = lines[static_cast<std::size_t>(i)];
    ASSERT_EQ(line.RecordNumber, i + 1);
    ASSERT_EQ(line.Employee, crash::kEmployees[i % 2]);
    ASSERT_EQ(line.Stop, crash::StopText(i));
  }
  EXPECT_EQ(SumMs(lines), crash::TotalMs(kLines));
  // The small parts survive too: the employee list and the pay date.
  EXPECT_EQ(state_.EmployeeList(), (std::vector<std::string>{"ANN", "BOB"}));
  EXPECT_EQ(state_.PayDate, crash::kPayDate);
}

TEST_F(RecoveryCrashTest, YesRestoresTheWorkAsUnsavedWork) {
  constexpr int kLines = 250;
  RunKilledDriver(kLines);
  recovery::TRecoveryKeeper keeper(context_, Folder());
  prompt_.boxAnswers = {TMsgResult::Yes};

  // true means the work was restored; the single scripted Yes answers the one question.
  ASSERT_TRUE(recovery::OfferLeftovers(context_, keeper.Slot()));
  ASSERT_EQ(prompt_.boxesShown.size(), 1u);
  EXPECT_TRUE(prompt_.boxesShown[0].text.starts_with("Unsaved work from "));
  EXPECT_TRUE(prompt_.boxesShown[0].text.ends_with(" was found. Restore it?"));
  EXPECT_EQ(prompt_.boxesShown[0].buttons, TMsgButtons::YesNo);

  // Restored work is marked modified, so it reads as unsaved work and not as a saved document.
  EXPECT_TRUE(dm_.Modified);
  EXPECT_EQ(Lines().size(), static_cast<std::size_t>(kLines));
  EXPECT_EQ(state_.EmployeeList(), (std::vector<std::string>{"ANN", "BOB"}));
  EXPECT_EQ(state_.PayDate, crash::kPayDate);
  // BatchTotal is in days; multiplying by 86,400,000 ms per day gives milliseconds, and rounding
  // absorbs floating-point error.
  EXPECT_EQ(std::llround(state_.BatchTotal * 86400000.0), crash::TotalMs(kLines));
  EXPECT_EQ(state_.DocumentName, DocumentNameFromPath(crash::kDocumentPath));
  EXPECT_EQ(state_.DocumentPath, crash::kDocumentPath);
  // The settings line carried by the driver's document now stands in the settings file.
  EXPECT_NE(ReadBytes(settingsFile_).find(crash::kSettingsLine), std::string::npos)
      << "the document's settings are in force";
  // The restored work stays safe: the document is this program's own now.
  EXPECT_TRUE(fs::is_regular_file(keeper.Slot().DocumentFile()));
  // The keeper's own slot now holds the restored document and its path, and no leftover remains to
  // be offered again.
  EXPECT_EQ(ReadBytes(keeper.Slot().PathFile()), crash::kDocumentPath);
  EXPECT_TRUE(recovery::FindLeftovers(Folder()).empty());
  keeper.EndNormally();
}

TEST_F(RecoveryCrashTest, NoKeepsTheWorkAsideAsADocumentThatReplacesNothing) {
  // Two killed runs leave two slots, holding 40 and 41 lines.
  RunKilledDriver(40);
  RunKilledDriver(41);
  recovery::TRecoveryKeeper keeper(context_, Folder());
  // One No per slot; a third box follows to tell where the work was kept, and it needs no answer.
  prompt_.boxAnswers = {TMsgResult::No, TMsgResult::No};
  const std::vector<TLine> before = Lines();

  EXPECT_FALSE(recovery::OfferLeftovers(context_, keeper.Slot()));
  ASSERT_EQ(prompt_.boxesShown.size(), 3u) << "two questions, then where the work was kept";
  const std::string told = prompt_.boxesShown[2].text;
  EXPECT_FALSE(dm_.Modified);
  // Answering No leaves the open table exactly as it was.
  EXPECT_EQ(Lines(), before);

  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    // The kept-aside copies are the .hvn files in the recovery folder itself.
    if (entry.path().extension() == ".hvn") kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 2u) << "two documents, neither replacing the other";
  std::set<std::size_t> lineCounts;
  for (const fs::path& path : kept) {
    EXPECT_TRUE(path.filename().string().starts_with("week 9 (unsaved ")) << path;
    // Each kept path must appear on a line of its own in the final message.
    EXPECT_NE(told.find("\n" + path.string() + "\n"), std::string::npos) << told;
    EXPECT_EQ(CheckWithTool(path.string()), 0);
    ASSERT_TRUE(LoadDocument(context_, path.string()));
    lineCounts.insert(Lines().size());
  }
  // The distinct counts 40 and 41 show that each copy holds one run's work and neither was written
  // over the other.
  EXPECT_EQ(lineCounts, (std::set<std::size_t>{40, 41}));
  EXPECT_TRUE(recovery::FindLeftovers(Folder()).empty());
  keeper.EndNormally();
}

}  // namespace
}  // namespace horvane::testing
