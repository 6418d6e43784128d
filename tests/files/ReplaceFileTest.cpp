// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Replacing a file in one step: modes, links, special files, failures and
// the clean-up after them, for a path and for an entry of an open folder.
#include "files/ReplaceFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace horvane {
namespace {

namespace fs = std::filesystem;

// Sets the umask while it lives.
class TUmask {
 public:
  // umask returns the previous mask, which is kept so the destructor restores it. The mask is per
  // process, so it applies to every thread while this object lives.
  explicit TUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~TUmask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

// The producer hands all the bytes to the sink in one call and returns the sink's answer, so a
// refused write becomes a refused production.
std::function<bool(TFileSink&)> Writes(std::string bytes) {
  return [bytes = std::move(bytes)](TFileSink& sink) { return sink(bytes.data(), bytes.size()); };
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The build's own scratch folder when it names one, never the home.
    const char* scratch = std::getenv("HORVANE_TEST_TMP");
    // An unset or empty variable falls back to the system temporary folder.
    root_ = scratch && *scratch ? fs::path(scratch) : fs::temp_directory_path();
    fs::create_directories(root_);
    std::string pattern = (root_ / "files-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside pattern and creates the folder, giving each test its own
    // root_. If it fails, the ASSERT leaves SetUp and the test body does not run.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // Some cases take away write or read rights, so owner rights are added back before remove_all
    // descends. Links are skipped because fs::permissions follows them to targets outside root_.
    // Errors are swallowed so teardown never throws.
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Masking drops the file-type bits, leaving only permission, setuid, setgid and sticky bits to
    // compare with octal literals.
    return info.st_mode & 07777;
  }
  // The names in `folder`, so that a temporary file left behind shows.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // Directory iteration order is unspecified, so sorting makes the comparison with literal lists
    // stable.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
};

TEST_F(ReplaceFileTest, ANewFileTakesTheUmaskAReplacedOneKeepsItsMode) {
  struct Case {
    const char* name;
    std::optional<mode_t> earlier;  // nothing: no file at the path yet
    mode_t umask;
    mode_t expected;
  };
  const Case cases[] = {
      {"new, usual umask", std::nullopt, 022, 0644},
      {"new, group umask", std::nullopt, 027, 0640},
      {"new, private umask", std::nullopt, 077, 0600},
      {"replaced private file", 0600, 022, 0600},
      // The umask would cut these; a replaced file keeps what it had.
      {"replaced file open to all", 0666, 022, 0666},
      {"replaced group file", 0660, 077, 0660},
      {"replaced read-only file", 0444, 022, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = root_ / "pay.hvn";
    // All cases share root_, so each one starts with neither name present.
    fs::remove(path);
    const fs::path other = root_ / "other.hvn";
    fs::remove(other);
    if (c.earlier) {
      Write(path, "earlier");
      ASSERT_EQ(::chmod(path.c_str(), *c.earlier), 0);
      // A second name for the earlier file: a replacement by rename
      // leaves it alone, a write in place would not.
      fs::create_hard_link(path, other);
    }
    // The umask is set after the earlier file's chmod, so only the replacement sees it, and it is
    // restored at the end of each iteration. Example: a new file under 027 gets 0666 & ~027 =
    // 0640.
    const TUmask mask(c.umask);
    // Starting at -1 lets the check below prove that success writes 0.
    int error = -1;
    EXPECT_TRUE(ReplaceFileContents(path.string(), Writes("new"), &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(ModeOf(path), c.expected);
    if (c.earlier) {
      // The hard link still reading "earlier" shows that the new contents went into a new file
      // renamed over the path, not into the old one.
      EXPECT_EQ(Read(other), "earlier");
      // Exactly these names means no temporary file was left behind.
      EXPECT_EQ(Names(root_), (std::vector<std::string>{"other.hvn", "pay.hvn"}));
    } else {
      EXPECT_EQ(Names(root_), std::vector<std::string>{"pay.hvn"});
    }
  }
}

TEST_F(ReplaceFileTest, ContentsArriveWholeWhateverThePiecesTheyComeIn) {
  std::string expected;
  // Every seventh piece is over 1 MiB and the rest are below 300 bytes. Some are empty (for
  // example i = 600, since 600 % 7 = 5 and 600 % 300 = 0), so empty writes are covered too. The
  // total passes 3 MiB.
  for (std::size_t i = 0; expected.size() < (3u << 20); ++i)
    expected += std::string(i % 7 == 0 ? (1u << 20) + i : i % 300, static_cast<char>('a' + i % 26));
  const auto produce = [&expected](TFileSink& sink) {
    std::size_t at = 0;
    for (std::size_t i = 0; at < expected.size(); ++i) {
      // This is the same sequence of sizes as the building loop, clipped at the end, so the pieces
      // joined equal expected. A refused piece stops production.
      const std::size_t piece =
          std::min(expected.size() - at, i % 7 == 0 ? (1u << 20) + i : i % 300);
      if (!sink(expected.data() + at, piece)) return false;
      at += piece;
    }
    return true;
  };
  const fs::path path = root_ / "big.csv";
  ASSERT_TRUE(ReplaceFileContents(path.string(), produce));
  EXPECT_EQ(Read(path), expected);
}

TEST_F(ReplaceFileTest, ALinkStaysAndTheFileItNamesIsReplaced) {
  fs::create_directories(root_ / "real");
  fs::create_directories(root_ / "links");
  struct Case {
    const char* name;
    std::function<void()> make;  // builds links/pay.hvn
    fs::path replaced;           // the file that gets the new contents
  };
  const Case cases[] = {
      {"absolute link to a file",
       [&] {
         Write(root_ / "real" / "a.hvn", "earlier");
         fs::create_symlink(root_ / "real" / "a.hvn", root_ / "links" / "pay.hvn");
       },
       root_ / "real" / "a.hvn"},
      {"relative link, read from the link's folder",
       [&] {
         Write(root_ / "real" / "b.hvn", "earlier");
         // The relative target resolves from links/, not from the working directory.
         fs::create_symlink("../real/b.hvn", root_ / "links" / "pay.hvn");
       },
       root_ / "real" / "b.hvn"},
      {"a chain of two links",
       [&] {
         Write(root_ / "real" / "c.hvn", "earlier");
         fs::create_symlink(root_ / "real" / "c.hvn", root_ / "real" / "middle");
         fs::create_symlink("../real/middle", root_ / "links" / "pay.hvn");
       },
       root_ / "real" / "c.hvn"},
      {"a link to a file not made yet",
       [&] { fs::create_symlink(root_ / "real" / "d.hvn", root_ / "links" / "pay.hvn"); },
       root_ / "real" / "d.hvn"},
  };
  const fs::path path = root_ / "links" / "pay.hvn";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    c.make();
    // The link text is taken before the call, so the comparison afterwards proves the link itself
    // was not rewritten.
    const fs::path target = fs::read_symlink(path);
    EXPECT_TRUE(ReplaceFileContents(path.string(), Writes("new")));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::read_symlink(path), target);
    EXPECT_EQ(Read(c.replaced), "new");
  }
  // Only the link remains here; no temporary file is left in either folder.
  EXPECT_EQ(Names(root_ / "links"), std::vector<std::string>{"pay.hvn"});
  EXPECT_EQ(Names(root_ / "real"),
            (std::vector<std::string>{"a.hvn", "b.hvn", "c.hvn", "d.hvn", "middle"}));
}

// Each refusal names its cause, leaves what was at the path and no
// temporary file.
TEST_F(ReplaceFileTest, AFailureNamesItsCauseAndLeavesEverythingAsItWas) {
  struct Case {
    const char* name;
    std::function<fs::path()> prepare;
    int error;
    // Cases that rely on permission checks fail as root, which passes every check.
    bool needsNonRoot = false;
    std::function<bool(TFileSink&)> produce = Writes("new");
  };
  const Case cases[] = {
      {"an empty path", [] { return fs::path(); }, ENOENT},
      {"a path ending in a slash", [&] { return fs::path(root_.string() + "/x/"); }, EISDIR},
      {"a folder", [&] { return root_ / "folder"; }, EISDIR},
      {"a link to a folder",
       [&] {
         fs::create_directory_symlink(root_ / "folder", root_ / "to-folder");
         return root_ / "to-folder";
       },
       EISDIR},
      {"links in a circle",
       [&] {
         fs::create_symlink(root_ / "loop-b", root_ / "loop-a");
         fs::create_symlink(root_ / "loop-a", root_ / "loop-b");
         return root_ / "loop-a";
       },
       ELOOP},
      {"a missing folder", [&] { return root_ / "missing" / "pay.hvn"; }, ENOENT},
      {"a file where a folder should be", [&] { return root_ / "earlier.hvn" / "pay.hvn"; },
       ENOTDIR},
      {"a folder without write permission",
       [&] {
         fs::create_directories(root_ / "locked");
         Write(root_ / "locked" / "pay.hvn", "earlier");
         fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return root_ / "locked" / "pay.hvn";
       },
       EACCES, true},
      {"the producer refuses", [&] { return root_ / "earlier.hvn"; }, 0, false,
       [](TFileSink& sink) {
         sink("half", 4);
         return false;
       }},
  };
  // These shared entries are made once, and every case must leave them as they are.
  fs::create_directories(root_ / "folder");
  Write(root_ / "earlier.hvn", "earlier");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && ::geteuid() == 0) {
      std::cout << "note: case left out, " << c.name << ": root passes every permission\n";
      continue;
    }
    const fs::path path = c.prepare();
    // Taken after prepare, so entries it made belong to the baseline and only leftovers of the
    // call itself show up.
    const std::vector<std::string> before = Names(root_);
    int error = -1;
    EXPECT_FALSE(ReplaceFileContents(path.string(), c.produce, &error));
    EXPECT_EQ(error, c.error) << std::strerror(error);
    EXPECT_EQ(Names(root_), before);
    EXPECT_EQ(Read(root_ / "earlier.hvn"), "earlier");
    EXPECT_TRUE(fs::is_empty(root_ / "folder"));
    // Once the locked case has run, its folder stays, and it must still hold only the earlier
    // file.
    if (fs::exists(root_ / "locked")) {
      EXPECT_EQ(Names(root_ / "locked"), std::vector<std::string>{"pay.hvn"});
    }
  }
}

// A full disk is met through the documents' and the settings' own tests.
TEST_F(ReplaceFileTest, AThrowingProducerLeavesTheEarlierFileWhole) {
  const fs::path path = root_ / "pay.hvn";
  Write(path, "earlier");
  // The producer's exception passes out of the call with its type unchanged.
  EXPECT_THROW(ReplaceFileContents(path.string(),
                                   [](TFileSink& sink) -> bool {
                                     sink("half", 4);
                                     throw std::runtime_error("no room for the image");
                                   }),
               std::runtime_error);
  EXPECT_EQ(Read(path), "earlier");
  EXPECT_EQ(Names(root_), std::vector<std::string>{"pay.hvn"});
}

TEST_F(ReplaceFileTest, ThePathsLongestNameCanStillBeReplaced) {
  // 251 + 4 = 255 bytes, the usual per-name limit on Linux file systems, so a temporary name made
  // by lengthening this one would be refused.
  const fs::path path = root_ / (std::string(251, 'w') + ".hvn");
  Write(path, "earlier");
  EXPECT_TRUE(ReplaceFileContents(path.string(), Writes("new")));
  EXPECT_EQ(Read(path), "new");
}

// A folder the user may write in but not read still takes the file; it
// only cannot be flushed.
TEST_F(ReplaceFileTest, AFolderThatCannotBeReadStillTakesTheFile) {
  const fs::path folder = root_ / "drop";
  fs::create_directories(folder);
  // Write and search but no read: entries can be created in the folder but it cannot be listed.
  // Rights are restored before the contents are read back.
  fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
  EXPECT_TRUE(ReplaceFileContents((folder / "pay.hvn").string(), Writes("new")));
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(Read(folder / "pay.hvn"), "new");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"pay.hvn"});
}

TEST_F(ReplaceFileTest, APipeOrADeviceIsWrittenIntoNeverReplaced) {
  const fs::path pipe = root_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing blocks until a reader opens it, so the reader runs on its own
  // thread and reads until the writer closes.
  std::thread reader([&] {
    std::ifstream in(pipe, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  const bool written = ReplaceFileContents(pipe.string(), Writes("through the pipe"));
  // Joined before checking, so received is complete.
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(Names(root_), std::vector<std::string>{"pipe"});

  // Where /dev/full exists, every write to it fails with ENOSPC, and the failure must come back
  // through error.
  if (fs::exists("/dev/full")) {
    int error = 0;
    EXPECT_FALSE(ReplaceFileContents("/dev/full", Writes("x"), &error));
    EXPECT_EQ(error, ENOSPC);
  }
}

class ReplaceFolderEntryTest : public ReplaceFileTest {
 protected:
  void SetUp() override {
    ReplaceFileTest::SetUp();
    // One folder descriptor serves each test and is closed in TearDown before root_ is removed.
    folder_ = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder_, 0);
  }
  void TearDown() override {
    ::close(folder_);
    ReplaceFileTest::TearDown();
  }
  int folder_ = -1;
};

// In a folder whose entries are not trusted, whatever has the name is
// replaced, never followed or written through, and the mode is exact.
TEST_F(ReplaceFolderEntryTest, WhateverHasTheNameIsReplacedByAFileOfExactlyTheMode) {
  Write(root_ / "elsewhere", "not to be touched");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    mode_t umask;
  };
  const Case cases[] = {
      {"nothing", [](const fs::path&) {}, 022},
      {"a link to another file",
       [&](const fs::path& at) { fs::create_symlink(root_ / "elsewhere", at); }, 022},
      {"a link to nowhere", [&](const fs::path& at) { fs::create_symlink(root_ / "nowhere", at); },
       022},
      {"a pipe no one reads", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); },
       022},
      {"a file open to all",
       [](const fs::path& at) {
         Write(at, "earlier");
         fs::permissions(at, fs::perms::all);
       },
       022},
      // The owner's own rights come back whatever the umask took.
      {"nothing, under a umask that takes everything", [](const fs::path&) {}, 0777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = root_ / "id.recovery";
    fs::remove(path);
    c.plant(path);
    const TUmask mask(c.umask);
    int error = -1;
    EXPECT_TRUE(ReplaceFolderEntry(folder_, "id.recovery", 0600, Writes("work"), &error));
    EXPECT_EQ(error, 0);
    // symlink_status does not follow links, so a planted link must have been replaced by a regular
    // file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(Read(path), "work");
    // A planted link's target is never written through.
    EXPECT_EQ(Read(root_ / "elsewhere"), "not to be touched");
    EXPECT_EQ(Names(root_), (std::vector<std::string>{"elsewhere", "id.recovery"}));
  }
}

TEST_F(ReplaceFolderEntryTest, ANameWithAFolderInItIsRefused) {
  fs::create_directories(root_ / "sub");
  // An empty name, one with a folder and one with a parent step are each refused with EINVAL, and
  // nothing is created.
  for (const char* name : {"", "sub/id.recovery", "../id.recovery"}) {
    SCOPED_TRACE(name);
    int error = 0;
    EXPECT_FALSE(ReplaceFolderEntry(folder_, name, 0600, Writes("work"), &error));
    EXPECT_EQ(error, EINVAL);
  }
  EXPECT_EQ(Names(root_), std::vector<std::string>{"sub"});
  EXPECT_TRUE(fs::is_empty(root_ / "sub"));
}

}  // namespace
}  // namespace horvane
