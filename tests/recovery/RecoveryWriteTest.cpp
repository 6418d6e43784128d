// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The recovery document as the writer's thread makes it: the very bytes a
// save of the same moment writes, whatever the window's thread does to the
// table meanwhile; failed writes tried again; one slot per program.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <future>

#include "RecoveryFixture.h"
#include "data/CardEntry.h"
#include "recovery/RecoveryKeeper.h"

namespace horvane::testing {
namespace {

namespace fs = std::filesystem;
using recovery::TRecoveryKeeper;

class RecoveryWriteTest : public TRecoveryFixture {};

// A document with the clock reading its container took when it was
// written (the data header's LastUpdated, after the image's first length)
// cleared: two saves of the same work a moment apart differ there and
// nowhere else.
std::string WithoutWriteClock(std::string document) {
  constexpr std::size_t kLastUpdated = 27;  // in the data file's header
  constexpr std::size_t at = 4 + kLastUpdated;
  if (document.size() >= at + sizeof(double))
    document.replace(at, sizeof(double), sizeof(double), '\0');
  return document;
}

// What the window's thread does while the writer's thread is held before
// its first byte, and again while it writes.
struct TChangeDuringWrite {
  const char* Name;
  std::function<void(TRecoveryFixture&, TDM&, TDocumentState&)> Change;
};

class RecoverySnapshotTest : public RecoveryWriteTest, public ::testing::WithParamInterface<int> {};

// Enough lines for the data file to run past its first 2 MB chunk, so that
// kept pages come from both kinds of chunk.
constexpr int kLines = 40000;

TEST_P(RecoverySnapshotTest, EqualsTheSaveOfTheSnapshotMomentByteForByte) {
  static const TChangeDuringWrite kChanges[] = {
      {"posts, edits the first line, deletes lines",
       [](TRecoveryFixture&, TDM& dm, TDocumentState& state) {
         TimeSettings clock24;
         clock24.Clock24 = true;
         for (int i = 0; i < 300; ++i) PostTimeLine(dm, state, "07:00", "09:15", clock24, false);
         dm.TimeTrx.SetFiltered(false);
         dm.TimeTrx.First();
         PostTimeLine(dm, state, "01:00", "23:59", clock24, true);
         std::vector<engine::TBookmark> marks;
         for (int i = 0; i < 5; ++i) {
           dm.TimeTrx.Next();
           marks.push_back(dm.TimeTrx.GetBookmark());
         }
         DeleteLines(dm, state, marks);
       }},
      {"New: the table's files go while they are read",
       [](TRecoveryFixture&, TDM& dm, TDocumentState&) {
         dm.CloseTimeTables();
         dm.OpenTimeTables();
       }},
  };
  const TChangeDuringWrite& change = kChanges[GetParam()];
  SCOPED_TRACE(change.Name);
  FillSmallParts();
  PostLines(kLines);
  state_.CurrentEmployee = "ANN";
  PostLines(100);

  const fs::path expected = root_ / "expected.hvn";
  ASSERT_TRUE(SaveDocument(context_, expected.string()));
  dm_.Modified = true;  // the save changed no line; the work is still to keep

  TRecoveryKeeper keeper(context_, Folder());
  std::promise<void> changed;
  std::shared_future<void> changedFuture = changed.get_future().share();
  keeper.Writer().BeforeWrite = [changedFuture] { changedFuture.wait(); };
  keeper.Tick();
  ASSERT_TRUE(keeper.Writer().Busy());
  change.Change(*this, dm_, state_);
  changed.set_value();
  // And more while the writer reads.
  PostLines(2000);
  keeper.Wait();
  keeper.Tick();

  ASSERT_EQ(keeper.Writer().LastOutcome(), std::optional<bool>(true));
  const std::string written = WithoutWriteClock(ReadBytes(keeper.Slot().DocumentFile()));
  const std::string saved = WithoutWriteClock(ReadBytes(expected));
  ASSERT_EQ(written.size(), saved.size());
  EXPECT_TRUE(written == saved) << "the recovery document differs from the save";
  EXPECT_EQ(ReadBytes(keeper.Slot().PathFile()), expected.string());
  keeper.EndNormally();
}

INSTANTIATE_TEST_SUITE_P(Changes, RecoverySnapshotTest, ::testing::Values(0, 1));

TEST_F(RecoveryWriteTest, WritesOnlyModifiedWorkAndANormalEndRemovesEverything) {
  TRecoveryKeeper keeper(context_, Folder());
  const std::string document = keeper.Slot().DocumentFile();
  keeper.WriteNow();
  EXPECT_FALSE(fs::exists(document)) << "an empty, unchanged table needs no recovery";

  PostLines(3);
  keeper.WriteNow();
  ASSERT_TRUE(fs::exists(document));
  EXPECT_EQ(ReadBytes(keeper.Slot().PathFile()), "");

  // Saved work is safe in its file: the recovery document goes.
  ASSERT_TRUE(SaveDocument(context_, (root_ / "saved.hvn").string()));
  keeper.WriteNow();
  EXPECT_FALSE(fs::exists(document));

  PostLines(1);
  keeper.WriteNow();
  ASSERT_TRUE(fs::exists(document));
  EXPECT_EQ(ReadBytes(keeper.Slot().PathFile()), (root_ / "saved.hvn").string());

  keeper.EndNormally();
  EXPECT_TRUE(fs::is_empty(folder_)) << "a normal end leaves nothing behind";
}

// Each way the folder can refuse the write: the window's work and state do
// not change, nothing is shown, and the next change writes once the folder
// is usable again.
TEST_F(RecoveryWriteTest, AFailedWriteChangesNothingAndIsTriedAgainOnTheNextChange) {
  struct TBlock {
    const char* Name;
    std::function<void(const fs::path& folder, TRecoveryKeeper&)> Block;
    std::function<void(const fs::path& folder, TRecoveryKeeper&)> Unblock;
    bool NeedsNonRoot;
  };
  const TBlock blocks[] = {
      {"the folder is a file",
       [](const fs::path& folder, TRecoveryKeeper&) {
         fs::remove_all(folder);
         WriteBytes(folder, "not a folder");
       },
       [](const fs::path& folder, TRecoveryKeeper&) { fs::remove(folder); }, false},
      {"the recovery document's name is taken by a folder",
       [](const fs::path&, TRecoveryKeeper& keeper) {
         fs::create_directories(keeper.Slot().DocumentFile());
       },
       [](const fs::path&, TRecoveryKeeper& keeper) { fs::remove(keeper.Slot().DocumentFile()); },
       false},
      {"the folder is read-only",
       [](const fs::path& folder, TRecoveryKeeper&) {
         fs::create_directories(folder);
         ::chmod(folder.c_str(), 0555);
       },
       [](const fs::path& folder, TRecoveryKeeper&) { ::chmod(folder.c_str(), 0755); }, true},
  };
  for (const TBlock& block : blocks) {
    SCOPED_TRACE(block.Name);
    if (block.NeedsNonRoot && ::geteuid() == 0) continue;  // root writes anyway
    fs::remove_all(folder_);
    dm_.CloseTimeTables();
    dm_.OpenTimeTables();
    {
      TRecoveryKeeper keeper(context_, Folder());
      block.Block(folder_, keeper);
      PostLines(5);
      const std::vector<TLine> before = Lines();
      keeper.WriteNow();
      EXPECT_EQ(keeper.Writer().LastOutcome().value_or(false), false);
      EXPECT_TRUE(dm_.Modified);
      EXPECT_EQ(Lines(), before);
      EXPECT_TRUE(prompt_.boxesShown.empty());

      block.Unblock(folder_, keeper);
      keeper.WriteNow();
      EXPECT_FALSE(fs::is_regular_file(keeper.Slot().DocumentFile()))
          << "without a change nothing is tried";
      PostLines(1);
      keeper.WriteNow();
      EXPECT_TRUE(fs::is_regular_file(keeper.Slot().DocumentFile()));
      keeper.EndNormally();
    }
  }
}

TEST_F(RecoveryWriteTest, TwoProgramsKeepSeparateFilesAndOnlyAGoneOneLeavesWork) {
  auto first = std::make_unique<TRecoveryKeeper>(context_, Folder());
  TRecoveryKeeper second(context_, Folder());
  EXPECT_NE(first->Slot().DocumentFile(), second.Slot().DocumentFile());
  PostLines(2);
  first->WriteNow();
  PostLines(2);
  second.WriteNow();
  EXPECT_NE(ReadBytes(first->Slot().DocumentFile()), ReadBytes(second.Slot().DocumentFile()));
  EXPECT_TRUE(recovery::FindLeftovers(Folder()).empty()) << "both programs still run";

  // The first one goes without a normal end, as a killed program does.
  const std::string firstId = first->Slot().Id();
  first.reset();
  const std::vector<recovery::TLeftover> left = recovery::FindLeftovers(Folder());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].Id(), firstId);
  second.EndNormally();
}

}  // namespace
}  // namespace horvane::testing
