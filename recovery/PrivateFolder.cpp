// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/PrivateFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace horvane::recovery {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Makes a missing folder 0700, what a folder for one user's state is made
// with; the umask could take the owner's own rights away.
void MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), kFolderMode) == 0) ::chmod(path.c_str(), kFolderMode);
}

// Makes each missing folder on the way to `path`, and `path` itself.
void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    MakeFolder(path.substr(0, slash));
  }
  MakeFolder(path);
}

// A file's mode made 0600 through its descriptor; a failure leaves the
// file usable, only less private, which the next write mends.
void MakePrivate(int fd, const struct stat& info) {
  if ((info.st_mode & 07777) != kFileMode) ::fchmod(fd, kFileMode);
}

}  // namespace

bool IsOwnRegularFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

namespace {

// `fd` when it is one of the user's regular files, made private; else -1,
// and `fd` is closed.
int KeepIfOwnRegularFile(int fd) {
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !IsOwnRegularFile(info)) {
    ::close(fd);
    return -1;
  }
  MakePrivate(fd, info);
  return fd;
}

}  // namespace

std::string EntryKind(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "a symbolic link";
  if (S_ISDIR(info.st_mode)) return "a folder";
  if (S_ISFIFO(info.st_mode)) return "a pipe";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
  if (info.st_uid != ::geteuid()) return "a file of another user";
  return "a file";
}

TPrivateFolder::TPrivateFolder(const std::string& folder, bool create) {
  const std::string path = WithoutTrailingSlashes(folder);
  if (create) MakeFolders(path);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    problem_ = errno == ENOENT ? "does not exist" : std::strerror(errno);
    return;
  }
  if (S_ISLNK(info.st_mode)) {
    problem_ = "is a symbolic link";
    return;
  }
  if (!S_ISDIR(info.st_mode)) {
    problem_ = "is not a folder";
    return;
  }
  // The checks above name the usual faults; the descriptor's own state is
  // what counts, whatever changed in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    problem_ = errno == ELOOP ? "is a symbolic link" : std::strerror(errno);
    return;
  }
  if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
    problem_ = "is not a folder";
  } else if (info.st_uid != ::geteuid()) {
    problem_ = "belongs to another user";
  } else if ((info.st_mode & 07777) != kFolderMode && ::fchmod(fd, kFolderMode) != 0) {
    problem_ = std::string("cannot be closed to other users: ") + std::strerror(errno);
  }
  if (!problem_.empty()) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

TPrivateFolder::~TPrivateFolder() {
  if (fd_ >= 0) ::close(fd_);
}

int TPrivateFolder::OpenOwnFile(const std::string& name, bool forWriting) const {
  if (fd_ < 0) return -1;
  // Without O_NONBLOCK a planted pipe would hold the program at start.
  const int fd = ::openat(fd_, name.c_str(),
                          (forWriting ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  return KeepIfOwnRegularFile(fd);
}

int TPrivateFolder::OpenOrCreateOwnFile(const std::string& name) const {
  if (fd_ < 0) return -1;
  const int fd = ::openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          kFileMode);
  return KeepIfOwnRegularFile(fd);
}

bool TPrivateFolder::WriteFile(const std::string& name,
                               const std::function<bool(TFileSink&)>& produce) const {
  return fd_ >= 0 && ReplaceFolderEntry(fd_, name, kFileMode, produce);
}

void TPrivateFolder::Remove(const std::string& name) const {
  if (fd_ >= 0) ::unlinkat(fd_, name.c_str(), 0);
}

bool TPrivateFolder::MoveWithoutReplacing(const std::string& from, const std::string& to) const {
  if (fd_ < 0) return false;
  // linkat without AT_SYMLINK_FOLLOW links the entry itself.
  if (::linkat(fd_, from.c_str(), fd_, to.c_str(), 0) != 0) return false;
  ::unlinkat(fd_, from.c_str(), 0);
  return true;
}

bool TPrivateFolder::Rename(const std::string& from, const std::string& to) const {
  return fd_ >= 0 && ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0;
}

}  // namespace horvane::recovery
