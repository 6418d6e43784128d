// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/RecoveryFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "data/DocumentName.h"
#include "data/ReplaceFile.h"

namespace horvane::recovery {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockSuffix = ".lock";
constexpr const char* kDocumentSuffix = ".recovery";
constexpr const char* kPathSuffix = ".path";

// Opens (creating) a lock file and takes its lock without waiting: the
// descriptor, or -1 when another program holds it or the file cannot be
// made.
int TakeLock(const std::string& path, bool mustBeNew) {
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (mustBeNew ? O_EXCL : 0);
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void Unlink(const std::string& path) {
  ::unlink(path.c_str());
}

bool WriteText(const std::string& path, const std::string& text) {
  return ReplaceFileContents(
      path, [&text](TFileSink& sink) { return text.empty() || sink(text.data(), text.size()); });
}

// Moves `from` to `to` only when nothing is at `to`.
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  Unlink(from);
  return true;
}

}  // namespace

std::string RecoveryFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.local/state";
  }
  if (!base.empty() && base.back() != '/') base += '/';
  return base + "Horvane/";
}

// ---------------------------------------------------------------------------
// TRecoverySlot

TRecoverySlot::TRecoverySlot(std::string folder) : folder_(std::move(folder)) {
  const auto started = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  // Two slots of one program (tests) differ by the counter.
  static std::atomic<int> made{0};
  id_ = std::to_string(::getpid()) + "-" + std::to_string(started) + "-" + std::to_string(++made);
  Claim();
}

TRecoverySlot::~TRecoverySlot() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool TRecoverySlot::Claim() {
  if (lockFd_ >= 0) {
    // A lock file someone removed (with its folder) is claimed afresh.
    struct stat info {};
    if (::fstat(lockFd_, &info) == 0 && info.st_nlink > 0) return true;
    ::close(lockFd_);
    lockFd_ = -1;
  }
  std::error_code error;
  fs::create_directories(folder_, error);
  lockFd_ = TakeLock(folder_ + id_ + kLockSuffix, false);
  return lockFd_ >= 0;
}

void TRecoverySlot::EndNormally() {
  Unlink(DocumentFile());
  Unlink(PathFile());
  if (lockFd_ >= 0) {
    Unlink(folder_ + id_ + kLockSuffix);
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

// ---------------------------------------------------------------------------
// TLeftover

TLeftover::TLeftover(std::string folder, std::string id, int lockFd)
    : folder_(std::move(folder)), id_(std::move(id)), lockFd_(lockFd) {}

TLeftover::TLeftover(TLeftover&& other) noexcept
    : folder_(std::move(other.folder_)), id_(std::move(other.id_)), lockFd_(other.lockFd_) {
  other.lockFd_ = -1;
}

TLeftover& TLeftover::operator=(TLeftover&& other) noexcept {
  if (this != &other) {
    if (lockFd_ >= 0) ::close(lockFd_);
    folder_ = std::move(other.folder_);
    id_ = std::move(other.id_);
    lockFd_ = other.lockFd_;
    other.lockFd_ = -1;
  }
  return *this;
}

TLeftover::~TLeftover() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::string TLeftover::DocumentPath() const {
  std::ifstream in(folder_ + id_ + kPathSuffix, std::ios::binary);
  std::string path((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return path;
}

std::time_t TLeftover::WrittenAt() const {
  struct stat info {};
  if (::stat(DocumentFile().c_str(), &info) != 0) return 0;
  return info.st_mtime;
}

void TLeftover::RemoveSlotFiles() {
  Unlink(folder_ + id_ + kPathSuffix);
  // The lock file goes while its lock is held, so nobody else can be
  // taking it for a leftover at the same time.
  Unlink(folder_ + id_ + kLockSuffix);
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

bool TLeftover::AdoptInto(TRecoverySlot& slot) {
  if (!slot.Claim()) return false;
  // The path file first: a crash between the two steps then leaves the
  // document beside the right path.
  if (!WriteText(slot.PathFile(), DocumentPath())) return false;
  if (::rename(DocumentFile().c_str(), slot.DocumentFile().c_str()) != 0) return false;
  RemoveSlotFiles();
  return true;
}

std::string TLeftover::KeepAside() {
  const std::string base = folder_ + KeptAsideName(DocumentPath(), WrittenAt());
  for (int n = 1; n < 1000; ++n) {
    const std::string target = base + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".hvn";
    if (MoveWithoutReplacing(DocumentFile(), target)) {
      RemoveSlotFiles();
      return target;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

std::string KeptAsideName(const std::string& documentPath, std::time_t writtenAt) {
  std::string name = DocumentNameFromPath(documentPath);
  if (name.empty()) name = "Untitled";
  std::tm local{};
  localtime_r(&writtenAt, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
  return name + " (unsaved " + stamp + ")";
}

std::vector<TLeftover> FindLeftovers(const std::string& folder) {
  std::vector<TLeftover> found;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return found;
  std::vector<std::string> ids;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = kLockSuffix;
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      ids.push_back(name.substr(0, name.size() - suffix.size()));
    }
  }
  for (const std::string& id : ids) {
    const int fd = TakeLock(folder + id + kLockSuffix, false);
    if (fd < 0) continue;  // a live program's slot
    TLeftover leftover(folder, id, fd);
    struct stat info {};
    if (::stat(leftover.DocumentFile().c_str(), &info) != 0) {
      // The program went before it wrote anything: nothing to offer.
      Unlink(folder + id + kPathSuffix);
      Unlink(folder + id + kLockSuffix);
      continue;
    }
    found.push_back(std::move(leftover));
  }
  std::sort(found.begin(), found.end(),
            [](const TLeftover& a, const TLeftover& b) { return a.WrittenAt() > b.WrittenAt(); });
  return found;
}

}  // namespace horvane::recovery
