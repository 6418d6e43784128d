// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The recovery folder holds payroll data and trusts nothing found in it:
// it is the user's alone whatever the umask, planted links and folders are
// never followed or offered, a path file is never written through, and
// every way the offer ends says where the work went.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "RecoveryFixture.h"
#include "recovery/RecoveryKeeper.h"
#include "recovery/RecoveryOffer.h"

namespace horvane::testing {
namespace {

namespace fs = std::filesystem;
using recovery::TRecoveryKeeper;

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Sets the umask for one scope.
class TUmask {
 public:
  explicit TUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~TUmask() { ::umask(previous_); }
  TUmask(const TUmask&) = delete;
  TUmask& operator=(const TUmask&) = delete;

 private:
  mode_t previous_;
};

class RecoveryFolderTest : public TRecoveryFixture {
 protected:
  // What a killed program leaves: a slot whose lock went with it, holding
  // `lines` lines that belong to `documentPath`.
  void LeaveWorkBehind(int lines, const std::string& documentPath = "") {
    state_.DocumentPath = documentPath;
    {
      TRecoveryKeeper keeper(context_, Folder());
      PostLines(lines);
      keeper.WriteNow();
      ASSERT_EQ(keeper.Writer().LastOutcome(), std::optional<bool>(true));
    }
    dm_.CloseTimeTables();
    dm_.OpenTimeTables();
    dm_.Modified = false;
    state_.DocumentPath.clear();
  }

  // A saved document outside the recovery folder that must never change.
  fs::path Victim() {
    const fs::path victim = root_ / "home" / "Documents" / "victim.hvn";
    fs::create_directories(victim.parent_path());
    PostLines(2);
    EXPECT_TRUE(SaveDocument(context_, victim.string()));
    dm_.CloseTimeTables();
    dm_.OpenTimeTables();
    return victim;
  }

  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().extension() == ".hvn") kept.push_back(entry.path());
    }
    return kept;
  }

  // The offer at start with `answers`; what it wrote to the log.
  std::string Offer(TRecoveryKeeper& keeper, std::deque<TMsgResult> answers,
                    bool* restored = nullptr) {
    prompt_.boxAnswers = std::move(answers);
    std::ostringstream log;
    const bool result = recovery::OfferLeftovers(context_, keeper.Slot(), log);
    if (restored != nullptr) *restored = result;
    return log.str();
  }
};

TEST_F(RecoveryFolderTest, TheFolderIsTheUsersAloneAndEveryFileInIt0600WhateverTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0277}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    fs::remove_all(folder_.parent_path());
    const TUmask umask(mask);
    LeaveWorkBehind(3, "/srv/pay/week 9.hvn");
    ASSERT_EQ(ModeOf(folder_), 0700u);
    EXPECT_EQ(ModeOf(folder_.parent_path()), 0700u) << "a missing state folder is made private";
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      EXPECT_EQ(ModeOf(entry.path()), 0600u) << entry.path();
      ++files;
    }
    EXPECT_EQ(files, 3u) << "lock, recovery document and path file";

    TRecoveryKeeper keeper(context_, Folder());
    Offer(keeper, {TMsgResult::No});
    const std::vector<fs::path> kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ModeOf(kept[0]), 0600u) << "the kept-aside copy";
    PostLines(1);
    keeper.WriteNow();
    EXPECT_EQ(ModeOf(keeper.Slot().DocumentFile()), 0600u);
    EXPECT_EQ(ModeOf(keeper.Slot().PathFile()), 0600u);
    keeper.EndNormally();

    // A document the operator saves keeps following the umask.
    const fs::path saved = root_ / ("saved-" + std::to_string(mask) + ".hvn");
    ASSERT_TRUE(SaveDocument(context_, saved.string()));
    EXPECT_EQ(ModeOf(saved), 0666u & ~mask);
  }
}

TEST_F(RecoveryFolderTest, AFolderAndFilesOpenToOthersAreClosedAtTheNextStart) {
  const TUmask umask(022);
  LeaveWorkBehind(2);
  // As an earlier version left them.
  ::chmod(folder_.c_str(), 0755);
  for (const auto& entry : fs::directory_iterator(folder_)) ::chmod(entry.path().c_str(), 0644);
  WriteBytes(folder_ / "week 8 (unsaved 2026-02-20 17-00-00).hvn", "kept by an earlier version");
  ::chmod((folder_ / "week 8 (unsaved 2026-02-20 17-00-00).hvn").c_str(), 0644);

  TRecoveryKeeper keeper(context_, Folder());
  EXPECT_EQ(ModeOf(folder_), 0700u);
  Offer(keeper, {TMsgResult::Yes});
  for (const auto& entry : fs::directory_iterator(folder_)) {
    EXPECT_EQ(ModeOf(entry.path()), 0600u) << entry.path();
  }
  keeper.EndNormally();
}

// The hostile folder: entries under a slot's names that are links, folders
// or pipes. None is offered, followed or written through, and the log names
// them in one line.
TEST_F(RecoveryFolderTest, PlantedEntriesAreNeitherOfferedNorFollowedNorWrittenThrough) {
  const fs::path victim = Victim();
  const std::string victimBytes = ReadBytes(victim);
  const fs::path lockTarget = root_ / "home" / "created-by-a-lock";
  fs::create_directories(folder_);
  // The reproduction: a lock, a path naming the victim and the recovery
  // document a link to it.
  WriteBytes(folder_ / "111-111-1.lock", "");
  WriteBytes(folder_ / "111-111-1.path", victim.string());
  fs::create_symlink(victim, folder_ / "111-111-1.recovery");
  // A lock that is a link, and one beside a recovery "document" that is a
  // folder or a pipe.
  fs::create_symlink(lockTarget, folder_ / "222-222-2.lock");
  WriteBytes(folder_ / "333-333-3.lock", "");
  fs::create_directories(folder_ / "333-333-3.recovery");
  WriteBytes(folder_ / "444-444-4.lock", "");
  ASSERT_EQ(::mkfifo((folder_ / "444-444-4.recovery").c_str(), 0600), 0);

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    TRecoveryKeeper keeper(context_, Folder());
    bool restored = true;
    const std::string log = Offer(keeper, {TMsgResult::Yes}, &restored);
    EXPECT_FALSE(restored);
    EXPECT_TRUE(prompt_.boxesShown.empty()) << "nothing is offered, at no start";
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    for (const char* named :
         {"111-111-1.recovery (a symbolic link)", "222-222-2.lock (a symbolic link)",
          "333-333-3.recovery (a folder)", "444-444-4.recovery (a pipe)"}) {
      EXPECT_NE(log.find(named), std::string::npos) << named << " in: " << log;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(lockTarget))) << "a planted lock creates nothing";

    // Work keyed in and ended without saving never reaches the victim.
    PostLines(1);
    keeper.WriteNow();
    keeper.EndNormally();
    EXPECT_EQ(ReadBytes(victim), victimBytes);
    EXPECT_TRUE(fs::is_symlink(folder_ / "111-111-1.recovery"));
  }
}

// A path file may name any file: it is shown and proposed, and the
// restored work is kept in the folder's own files, never written there.
TEST_F(RecoveryFolderTest, ARestoredPathIsOnlyShownAndNeverWrittenThrough) {
  const fs::path victim = Victim();
  const std::string victimBytes = ReadBytes(victim);
  int recordedDataFolders = 0;
  state_.OnDataFolderChanged = [&recordedDataFolders](const std::string&) {
    ++recordedDataFolders;
  };
  LeaveWorkBehind(4, victim.string());

  TRecoveryKeeper keeper(context_, Folder());
  bool restored = false;
  Offer(keeper, {TMsgResult::Yes}, &restored);
  ASSERT_TRUE(restored);
  ASSERT_EQ(prompt_.boxesShown.size(), 1u);
  EXPECT_EQ(prompt_.boxesShown[0].icon, TMsgIcon::Question);
  EXPECT_EQ(prompt_.boxesShown[0].defaultButton, TMsgResult::Yes);
  EXPECT_EQ(state_.DocumentName, "victim");
  EXPECT_EQ(state_.DocumentPath, victim.string());
  EXPECT_EQ(Lines().size(), 4u);

  PostLines(1);
  keeper.WriteNow();
  keeper.EndNormally();
  EXPECT_EQ(ReadBytes(victim), victimBytes);
  EXPECT_EQ(state_.DataFolder, victim.parent_path().string() + "/") << "the dialogs start there";
  EXPECT_EQ(recordedDataFolders, 0) << "the recorded data folder stays the operator's";

  // Path files that are not one plain absolute path are not shown at all.
  const std::string kBadPaths[] = {"relative/week.hvn", "/srv/pay/week\n9.hvn",
                                   std::string(5000, '/')};
  for (const std::string& bad : kBadPaths) {
    SCOPED_TRACE(bad.substr(0, 40));
    LeaveWorkBehind(1, bad);
    std::vector<recovery::TLeftover> left = recovery::FindLeftovers(Folder());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].DocumentPath(), "");
    left[0].KeepAside();
  }
}

TEST_F(RecoveryFolderTest, NoAndAFailedRestoreSayWhereTheWorkIsKept) {
  LeaveWorkBehind(2, "/srv/pay/week 9.hvn");
  LeaveWorkBehind(3, "/srv/pay/week 10.hvn");
  std::vector<recovery::TLeftover> left = recovery::FindLeftovers(Folder());
  ASSERT_EQ(left.size(), 2u);
  // Week 10 damaged (cut short) and the older of the two, so that it is
  // asked about second.
  const bool firstIs10 = left[0].DocumentPath() == "/srv/pay/week 10.hvn";
  const std::string damaged = left[firstIs10 ? 0 : 1].DocumentFile();
  const std::string sound = left[firstIs10 ? 1 : 0].DocumentFile();
  left.clear();
  const std::string bytes = ReadBytes(damaged);
  WriteBytes(damaged, bytes.substr(0, bytes.size() / 2));
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(damaged, now - std::chrono::hours(1));
  fs::last_write_time(sound, now);

  TRecoveryKeeper keeper(context_, Folder());
  bool restored = true;
  Offer(keeper, {TMsgResult::No, TMsgResult::Yes}, &restored);
  EXPECT_FALSE(restored);
  EXPECT_FALSE(dm_.Modified);
  const std::vector<fs::path> kept = KeptAside();
  ASSERT_EQ(kept.size(), 2u) << "both documents kept aside";
  ASSERT_EQ(prompt_.boxesShown.size(), 4u);
  // The failed restore, right after its Yes: the load message, the file
  // that could not be read and where it is kept.
  const std::string& failed = prompt_.boxesShown[2].text;
  EXPECT_TRUE(failed.starts_with(std::string(kLoadErrorMessage))) << failed;
  EXPECT_NE(failed.find("The recovery document " + damaged + " could not be read"),
            std::string::npos)
      << failed;
  // The work answered No to, with its full path.
  const std::string& told = prompt_.boxesShown[3].text;
  int named = 0;
  for (const fs::path& path : kept) {
    if (failed.find("kept as " + path.string() + ".") != std::string::npos) ++named;
    if (told.find("\n" + path.string() + "\n") != std::string::npos) ++named;
  }
  EXPECT_EQ(named, 2) << failed << "\n---\n" << told;
  for (const TMessageBox& box : prompt_.boxesShown) {
    if (box.buttons == TMsgButtons::YesNo) {
      EXPECT_EQ(box.icon, TMsgIcon::Question);
    }
  }
  EXPECT_TRUE(recovery::FindLeftovers(Folder()).empty());
  keeper.EndNormally();
}

// The folder named in each message when it cannot be used; the keeper's
// writes then fail quietly, as any other failed write.
TEST_F(RecoveryFolderTest, AFolderThatCannotBeUsedIsSaidAtStart) {
  struct TCase {
    const char* Name;
    std::function<void(const fs::path& folder)> Make;
    const char* Problem;
    bool NeedsRoot;
  };
  const fs::path elsewhere = root_ / "elsewhere";
  const TCase cases[] = {
      {"a link to another folder",
       [&elsewhere](const fs::path& folder) {
         fs::create_directories(elsewhere);
         fs::create_directories(folder.parent_path());
         fs::create_symlink(elsewhere, folder);
       },
       "is a symbolic link", false},
      {"a file",
       [](const fs::path& folder) {
         fs::create_directories(folder.parent_path());
         WriteBytes(folder, "");
       },
       "is not a folder", false},
      {"another user's folder",
       [](const fs::path& folder) {
         fs::create_directories(folder);
         ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
       },
       "belongs to another user", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && ::geteuid() != 0) {
      std::cout << "note: case left out, " << c.Name
                << ": only root can give a folder to another user\n";
      continue;
    }
    fs::remove_all(folder_);
    fs::remove_all(elsewhere);
    c.Make(folder_);
    prompt_.boxesShown.clear();
    {
      TRecoveryKeeper keeper(context_, Folder());
      Offer(keeper, {});
      ASSERT_EQ(prompt_.boxesShown.size(), 1u);
      EXPECT_EQ(prompt_.boxesShown[0].text,
                "Unsaved work cannot be kept for recovery: the folder " + folder_.string() + " " +
                    c.Problem + ".");
      PostLines(1);
      keeper.WriteNow();
      EXPECT_EQ(keeper.Writer().LastOutcome(), std::optional<bool>(false));
    }
    if (fs::exists(elsewhere)) {
      EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing through the link";
    }
    fs::remove(folder_);
  }
}

}  // namespace
}  // namespace horvane::testing
