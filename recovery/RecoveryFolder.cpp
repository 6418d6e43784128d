// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/RecoveryFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "data/DocumentName.h"
#include "recovery/PrivateFolder.h"

namespace horvane::recovery {
namespace {

constexpr const char* kLockSuffix = ".lock";
constexpr const char* kDocumentSuffix = ".recovery";
constexpr const char* kPathSuffix = ".path";
// Longer than any path a file dialog gives.
constexpr std::size_t kLongestPath = 4096;

// Takes the lock of an open lock file without waiting; false when another
// program holds it.
bool Lock(int fd) {
  return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool IsShowablePath(const std::string& path) {
  if (path.empty() || path.front() != '/' || path.size() > kLongestPath) return false;
  return std::none_of(path.begin(), path.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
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
  Close(lockFd_);
}

bool TRecoverySlot::Claim() {
  if (lockFd_ >= 0) {
    // A lock file someone removed (with its folder) is claimed afresh.
    struct stat info {};
    if (::fstat(lockFd_, &info) == 0 && info.st_nlink > 0) return true;
    Close(lockFd_);
  }
  const TPrivateFolder folder(folder_, true);
  int fd = folder.OpenOrCreateOwnFile(id_ + kLockSuffix);
  if (!Lock(fd)) Close(fd);
  lockFd_ = fd;
  return lockFd_ >= 0;
}

std::string TRecoverySlot::FolderProblem() const {
  return TPrivateFolder(folder_, true).Problem();
}

bool TRecoverySlot::WritePathFile(const std::string& documentPath) {
  return TPrivateFolder(folder_, true)
      .WriteFile(id_ + kPathSuffix, [&documentPath](TFileSink& sink) {
        return documentPath.empty() || sink(documentPath.data(), documentPath.size());
      });
}

bool TRecoverySlot::WriteDocument(const std::function<bool(TFileSink&)>& produce) {
  return TPrivateFolder(folder_, true).WriteFile(id_ + kDocumentSuffix, produce);
}

void TRecoverySlot::RemoveFiles() {
  const TPrivateFolder folder(folder_, false);
  folder.Remove(id_ + kDocumentSuffix);
  folder.Remove(id_ + kPathSuffix);
}

void TRecoverySlot::EndNormally() {
  RemoveFiles();
  if (lockFd_ >= 0) {
    TPrivateFolder(folder_, false).Remove(id_ + kLockSuffix);
    Close(lockFd_);
  }
}

// ---------------------------------------------------------------------------
// TLeftover

TLeftover::TLeftover(std::string folder, std::string id, int lockFd, int documentFd)
    : folder_(std::move(folder)), id_(std::move(id)), lockFd_(lockFd), documentFd_(documentFd) {}

TLeftover::TLeftover(TLeftover&& other) noexcept
    : folder_(std::move(other.folder_)),
      id_(std::move(other.id_)),
      lockFd_(other.lockFd_),
      documentFd_(other.documentFd_) {
  other.lockFd_ = -1;
  other.documentFd_ = -1;
}

TLeftover& TLeftover::operator=(TLeftover&& other) noexcept {
  if (this != &other) {
    Close(lockFd_);
    Close(documentFd_);
    folder_ = std::move(other.folder_);
    id_ = std::move(other.id_);
    lockFd_ = other.lockFd_;
    documentFd_ = other.documentFd_;
    other.lockFd_ = -1;
    other.documentFd_ = -1;
  }
  return *this;
}

TLeftover::~TLeftover() {
  Close(lockFd_);
  Close(documentFd_);
}

std::string TLeftover::ReadablePath() const {
  // The system's name for an open descriptor opens the very file behind it;
  // without /proc the entry, checked a moment ago, is read by its name.
  const std::string self = "/proc/self/fd/" + std::to_string(documentFd_);
  if (documentFd_ >= 0 && ::access(self.c_str(), R_OK) == 0) return self;
  return DocumentFile();
}

std::string TLeftover::DocumentPath() const {
  int fd = TPrivateFolder(folder_, false).OpenOwnFile(id_ + kPathSuffix);
  if (fd < 0) return {};
  std::string path(kLongestPath + 1, '\0');
  std::size_t got = 0;
  while (got < path.size()) {
    const ssize_t read = ::read(fd, path.data() + got, path.size() - got);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  Close(fd);
  path.resize(got);
  return IsShowablePath(path) ? path : std::string();
}

std::time_t TLeftover::WrittenAt() const {
  struct stat info {};
  if (documentFd_ < 0 || ::fstat(documentFd_, &info) != 0) return 0;
  return info.st_mtime;
}

void TLeftover::RemoveSlotFiles() {
  const TPrivateFolder folder(folder_, false);
  folder.Remove(id_ + kPathSuffix);
  // The lock file goes while its lock is held, so nobody else can be
  // taking it for a leftover at the same time.
  folder.Remove(id_ + kLockSuffix);
  Close(lockFd_);
}

bool TLeftover::AdoptInto(TRecoverySlot& slot) {
  if (slot.Folder() != folder_ || !slot.Claim()) return false;
  // The path file first: a crash between the two steps then leaves the
  // document beside the right path.
  if (!slot.WritePathFile(DocumentPath())) return false;
  const TPrivateFolder folder(folder_, false);
  if (!folder.Rename(id_ + kDocumentSuffix, slot.Id() + kDocumentSuffix)) return false;
  RemoveSlotFiles();
  return true;
}

std::string TLeftover::KeepAside() {
  const TPrivateFolder folder(folder_, false);
  const std::string base = KeptAsideName(DocumentPath(), WrittenAt());
  for (int n = 1; n < 1000; ++n) {
    const std::string name = base + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".hvn";
    if (folder.MoveWithoutReplacing(id_ + kDocumentSuffix, name)) {
      RemoveSlotFiles();
      return folder_ + name;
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

std::vector<TLeftover> FindLeftovers(const std::string& folderPath,
                                     std::vector<std::string>* ignored) {
  std::vector<TLeftover> found;
  const TPrivateFolder folder(folderPath, false);
  if (!folder.Usable()) return found;
  std::vector<std::string> ids;
  {
    DIR* listing = ::fdopendir(::fcntl(folder.Fd(), F_DUPFD_CLOEXEC, 0));
    if (listing == nullptr) return found;
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat info {};
      if (::fstatat(folder.Fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!IsOwnRegularFile(info)) {
        if (ignored != nullptr) ignored->push_back(name + " (" + EntryKind(info) + ")");
        continue;
      }
      // Work kept by earlier versions, made under the umask.
      if ((info.st_mode & 077) != 0) {
        int fd = folder.OpenOwnFile(name);
        Close(fd);
      }
      const std::string suffix = kLockSuffix;
      if (name.size() > suffix.size() && name.ends_with(suffix)) {
        ids.push_back(name.substr(0, name.size() - suffix.size()));
      }
    }
    ::closedir(listing);
  }
  for (const std::string& id : ids) {
    int lockFd = folder.OpenOwnFile(id + kLockSuffix);
    if (!Lock(lockFd)) {  // a live program's slot, or gone meanwhile
      Close(lockFd);
      continue;
    }
    const int documentFd = folder.OpenOwnFile(id + kDocumentSuffix);
    if (documentFd < 0) {
      struct stat info {};
      if (::fstatat(folder.Fd(), (id + kDocumentSuffix).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
          errno == ENOENT) {
        // The program went before it wrote anything: nothing to offer.
        folder.Remove(id + kPathSuffix);
        folder.Remove(id + kLockSuffix);
      }
      // Anything else under the document's name is not the program's
      // work; it was named among the ignored entries.
      Close(lockFd);
      continue;
    }
    found.emplace_back(folderPath, id, lockFd, documentFd);
  }
  std::sort(found.begin(), found.end(),
            [](const TLeftover& a, const TLeftover& b) { return a.WrittenAt() > b.WrittenAt(); });
  return found;
}

}  // namespace horvane::recovery
