// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One document in two places: two programs that open it, another program
// that replaces it while it is open, and the lock file that says who has
// it. Neither program may lose the other's lines without being asked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "DataFixture.h"
#include "data/DocumentCommands.h"
#include "data/DocumentGuard.h"
#include "data/DocumentLock.h"

namespace horvane::testing {
namespace {

constexpr double kHour = 1.0 / 24;

// Lines of text over a pipe between the two programs of a test.
class TChannel {
 public:
  TChannel() { EXPECT_EQ(::pipe(fds_), 0); }
  ~TChannel() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  void Send(const std::string& line) {
    const std::string text = line + "\n";
    EXPECT_EQ(::write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  std::string Receive() {
    std::string line;
    char c = 0;
    while (::read(fds_[0], &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

 private:
  int fds_[2] = {-1, -1};
};

class SharedDocumentTest : public TDataFixture {
 protected:
  // A saved document with one line of ANN's, and a window with nothing
  // open, as at a start.
  std::string MakeShared(const std::string& name) {
    const std::string path = (root_ / name).string();
    AddLine("ANN", "08:00", "09:00", kHour);
    state_.AddEmployee("ANN");
    EXPECT_TRUE(SaveDocument(context_, path));
    Restart();
    return path;
  }

  void Restart() {
    dm_.CloseTimeTables();
    dm_.OpenTimeTables();
    state_.ClearEmployees();
    state_.DocumentPath.clear();
    state_.DocumentName.clear();
    state_.Lock.Release();
    state_.DiskStamp.reset();
  }

  bool Open(const std::string& path) {
    prompt_.dialogAnswers.push_back({true, path});
    return OpenCommand(context_);
  }

  bool Save(const std::string& path) {
    prompt_.dialogAnswers.push_back({true, path});
    return SaveCommand(context_);
  }

  // The employees of the lines of the document at `path`, read by loading
  // it in place of the work in memory.
  std::vector<std::string> EmployeesIn(const std::string& path) {
    std::vector<std::string> employees;
    if (!LoadDocument(context_, path)) return {"(not loaded)"};
    for (const TLine& line : Lines()) employees.push_back(line.Employee);
    return employees;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const TMessageBox& box : prompt_.boxesShown) texts.push_back(box.text);
    return texts;
  }
};

// Two programs open shared.hvn; A adds a line and saves, then B adds one
// and saves. B is told at its open that A has the document, and at its
// save that the file changed; it saves under another name. Both lines
// survive. Each program is a process of its own, with its own tables.
TEST_F(SharedDocumentTest, TwoProgramsOnOneDocumentLoseNeitherOnesLines) {
  const std::string shared = MakeShared("shared.hvn");
  const std::string mine = (root_ / "shared-b.hvn").string();
  TChannel toB, toA;
  const pid_t b = ::fork();
  ASSERT_GE(b, 0);
  if (b == 0) {
    // Program B. It reports what it was asked and how its save went, and
    // ends without running the parent's clean-up.
    toB.Receive();  // A has the document open
    prompt_.boxAnswers = {TMsgResult::Yes};
    const bool opened = Open(shared);
    AddLine("BOB", "10:00", "11:00", kHour);
    toA.Send("ready");
    toB.Receive();  // A has saved
    prompt_.boxAnswers = {TMsgResult::No, TMsgResult::Yes};
    prompt_.dialogAnswers = {{true, shared}, {true, mine}};
    const bool saved = SaveCommand(context_);
    for (const std::string& text : BoxTexts()) toA.Send(text);
    toA.Send(std::string("opened=") + (opened ? "yes" : "no") + " saved=" + (saved ? "yes" : "no") +
             " name=" + state_.DocumentName);
    toA.Send("END");
    std::fflush(nullptr);
    ::_exit(0);
  }

  // Program A.
  ASSERT_TRUE(Open(shared));
  EXPECT_TRUE(std::filesystem::exists(LockFilePath(shared)));
  toB.Send("opened");
  ASSERT_EQ(toA.Receive(), "ready");
  AddLine("CY", "12:00", "13:00", kHour);
  ASSERT_TRUE(Save(shared));
  EXPECT_TRUE(prompt_.boxesShown.empty()) << "A's own save is asked nothing";
  toB.Send("saved");
  std::vector<std::string> told;
  for (std::string line = toA.Receive(); line != "END" && !line.empty(); line = toA.Receive()) {
    told.push_back(line);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(b, &status, 0), b);
  ASSERT_TRUE(WIFEXITED(status));

  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0].rfind(shared + " is in use by ", 0), 0u) << told[0];
  EXPECT_NE(told[0].find("(process " + std::to_string(::getpid()) + ")"), std::string::npos)
      << told[0];
  EXPECT_TRUE(told[0].ends_with(".  Do you want to open it anyway?")) << told[0];
  EXPECT_EQ(told[1], ChangedOnDiskQuestion(shared));
  EXPECT_EQ(told[2], kSaveElsewhereQuestion);
  EXPECT_EQ(told[3], "opened=yes saved=yes name=shared-b");

  EXPECT_EQ(EmployeesIn(shared), (std::vector<std::string>{"ANN", "CY"}));
  EXPECT_EQ(EmployeesIn(mine), (std::vector<std::string>{"ANN", "BOB"}));

  // B is gone and left its lock of shared-b.hvn: stale, taken over unasked.
  ASSERT_TRUE(std::filesystem::exists(LockFilePath(mine)));
  ASSERT_TRUE(Open(mine));
  EXPECT_TRUE(prompt_.boxesShown.empty());
  EXPECT_EQ(EmployeesIn(mine).size(), 2u);

  // Closing lets the lock go.
  state_.Lock.Release();
  EXPECT_FALSE(std::filesystem::exists(LockFilePath(mine)));
  EXPECT_FALSE(std::filesystem::exists(LockFilePath(shared)));
}

// Another program replaces the file while it is open here: a save asks
// before it replaces that, and each answer does what it says.
TEST_F(SharedDocumentTest, AFileChangedOnDiskIsNotOverwrittenUnasked) {
  struct Case {
    const char* name;
    std::deque<TMsgResult> answers;
    std::optional<std::string> elsewhere;  // the save dialog's file
    bool saved;
    std::vector<std::string> sharedHolds;
  };
  const Case cases[] = {
      {"replace it", {TMsgResult::Yes}, std::nullopt, true, {"ANN", "DEE"}},
      {"save under another name", {TMsgResult::No, TMsgResult::Yes}, "mine.hvn", true, {"ZED"}},
      {"stop", {TMsgResult::No, TMsgResult::No}, std::nullopt, false, {"ZED"}},
      {"cancel the other name's dialog",
       {TMsgResult::No, TMsgResult::Yes},
       std::nullopt,
       false,
       {"ZED"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    AddLine("ZED", "07:00", "08:00", kHour);
    ASSERT_TRUE(SaveDocument(context_, (root_ / "zed.hvn").string()));
    Restart();
    const std::string path = MakeShared("week.hvn");
    ASSERT_TRUE(Open(path));
    // The other program's document is renamed into place.
    std::filesystem::rename(root_ / "zed.hvn", path);
    AddLine("DEE", "09:00", "10:00", kHour);
    prompt_.boxesShown.clear();
    prompt_.boxAnswers = c.answers;
    if (c.elsewhere) prompt_.dialogAnswers.push_back({true, (root_ / *c.elsewhere).string()});
    prompt_.dialogAnswers.push_front({true, path});
    EXPECT_EQ(SaveCommand(context_), c.saved);

    ASSERT_GE(prompt_.boxesShown.size(), 1u);
    EXPECT_EQ(prompt_.boxesShown[0].text, ChangedOnDiskQuestion(path));
    EXPECT_EQ(prompt_.boxesShown[0].defaultButton, TMsgResult::No);
    EXPECT_EQ(dm_.Modified, !c.saved);
    const std::string target = c.elsewhere ? (root_ / *c.elsewhere).string() : path;
    if (c.elsewhere) {
      EXPECT_EQ(state_.DocumentName, "mine");
      EXPECT_TRUE(state_.Lock.Held());
      EXPECT_EQ(state_.Lock.DocumentPath(), target);
      EXPECT_EQ(EmployeesIn(target), (std::vector<std::string>{"ANN", "DEE"}));
    }
    EXPECT_EQ(EmployeesIn(path), c.sharedHolds);
    if (c.saved) {
      // What was saved is the window's file now: the next save asks nothing.
      prompt_.boxesShown.clear();
      AddLine("EVE", "11:00", "12:00", kHour);
      EXPECT_TRUE(Save(target));
      EXPECT_TRUE(prompt_.boxesShown.empty());
    }
    std::filesystem::remove(root_ / "mine.hvn");
  }
}

// The lock file names its holder; a second window of the same program
// meets it as another's; a lock of another host is asked about, and No
// leaves the work as it was; a lock of a process that is gone is taken
// over without a word.
TEST_F(SharedDocumentTest, TheLockNamesItsHolderAndOnlyALiveOneIsAskedAbout) {
  const std::string path = MakeShared("week.hvn");
  const std::string lockPath = LockFilePath(path);
  EXPECT_EQ(lockPath, (root_ / ".week.hvn.lock").string());

  TDocumentLock first, second;
  TLockHolder holder;
  ASSERT_EQ(first.Take(path, holder), TDocumentLock::TTake::Taken);
  const std::string text = ReadBytes(lockPath);
  EXPECT_NE(text.find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("user="), std::string::npos);
  EXPECT_NE(text.find("since="), std::string::npos);
  ASSERT_EQ(second.Take(path, holder), TDocumentLock::TTake::HeldByOther);
  EXPECT_EQ(holder.Pid, static_cast<long>(::getpid()));
  first.Release();
  EXPECT_FALSE(std::filesystem::exists(lockPath));

  // Another host's lock counts whatever its process number.
  WriteBytes(lockPath, "user=kim\nhost=elsewhere.example\npid=1\nstarted=5\nsince=2026-01-02\n");
  AddLine("ZED", "07:00", "08:00", kHour);
  const std::vector<TLine> work = Lines();
  // No to saving the changed work first, then No to the lock's question.
  prompt_.boxAnswers = {TMsgResult::No, TMsgResult::No};
  EXPECT_FALSE(Open(path));
  ASSERT_EQ(prompt_.boxesShown.size(), 2u);
  EXPECT_EQ(prompt_.boxesShown[1].text,
            path +
                " is in use by kim on elsewhere.example (process 1) since 2026-01-02.  Do you want "
                "to open it anyway?");
  EXPECT_EQ(prompt_.boxesShown[1].defaultButton, TMsgResult::No);
  EXPECT_EQ(Lines(), work);
  EXPECT_TRUE(dm_.Modified);
  // Yes opens it, and the lock stays the other host's.
  prompt_.boxAnswers = {TMsgResult::No, TMsgResult::Yes};
  EXPECT_TRUE(Open(path));
  EXPECT_FALSE(state_.Lock.Held());
  EXPECT_NE(ReadBytes(lockPath).find("host=elsewhere.example"), std::string::npos);

  // A process of this host that is gone.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  WriteBytes(lockPath, "user=kim\nhost=" + std::string(host) + "\npid=" + std::to_string(gone) +
                           "\nstarted=1\nsince=2026-01-02\n");
  prompt_.boxesShown.clear();
  Restart();
  EXPECT_TRUE(Open(path));
  EXPECT_TRUE(prompt_.boxesShown.empty());
  EXPECT_TRUE(state_.Lock.Held());
  EXPECT_NE(ReadBytes(lockPath).find("pid=" + std::to_string(::getpid()) + "\n"),
            std::string::npos);
}

}  // namespace
}  // namespace horvane::testing
