// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

#include "files/FilePath.h"

namespace horvane {
namespace {

bool WriteAll(int fd, const void* data, std::size_t count) {
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that takes nothing would be asked again forever.
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes go through a buffer so that a producer that hands over many small
// pieces does not cost a system call each.
class TBufferedFile {
 public:
  explicit TBufferedFile(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }

  bool Write(const void* data, std::size_t count) {
    if (failed_) return false;
    if (buffer_.size() + count > kBufferSize && !Flush()) return false;
    if (count >= kBufferSize) return Keep(WriteAll(fd_, data, count));
    const char* bytes = static_cast<const char*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    return true;
  }

  bool Flush() {
    if (failed_) return false;
    const bool ok = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return Keep(ok);
  }

  // The system's error number of the write that failed; 0 while none did.
  int Error() const { return error_; }

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;
  bool Keep(bool ok) {
    if (!ok && !failed_) error_ = errno;
    if (!ok) failed_ = true;
    return ok;
  }
  int fd_;
  bool failed_ = false;
  int error_ = 0;
  std::vector<char> buffer_;
};

// A descriptor closed when it goes.
class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// A short name no one can guess ahead: the target's name with a suffix
// could pass the longest name a folder entry may have, and a guessed name
// could be taken first.
std::string TemporaryName() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  char name[32];
  std::snprintf(name, sizeof name, ".hvn-%016llx", static_cast<unsigned long long>(random()));
  return name;
}

// A new file in a folder that is removed again unless it was installed.
class TTemporaryEntry {
 public:
  explicit TTemporaryEntry(int folderFd) : folderFd_(folderFd) {}
  ~TTemporaryEntry() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty() && !installed_) ::unlinkat(folderFd_, name_.c_str(), 0);
  }
  TTemporaryEntry(const TTemporaryEntry&) = delete;
  TTemporaryEntry& operator=(const TTemporaryEntry&) = delete;

  // Creates the file with `mode` less the umask; false, errno set, when it
  // cannot be made.
  bool Create(mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TemporaryName();
      fd_ = ::openat(folderFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     mode);
      if (fd_ >= 0) {
        name_ = std::move(name);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }
  int Fd() const { return fd_; }
  bool Close() {
    const int closed = ::close(fd_);
    fd_ = -1;
    return closed == 0;
  }
  bool RenameTo(const std::string& name) {
    installed_ = ::renameat(folderFd_, name_.c_str(), folderFd_, name.c_str()) == 0;
    return installed_;
  }

 private:
  int folderFd_;
  int fd_ = -1;
  bool installed_ = false;
  std::string name_;
};

// Puts a new file called `name` in place of the entry of that name in
// `folderFd`, whatever it is. The temporary file is made with `createMode`
// less the umask, so it is never open to more than the file it becomes;
// `finalMode` is set once the contents are in, since a write may clear the
// set-user-ID bits. `error` as ReplaceFileContents tells.
bool Install(int folderFd, const std::string& name, mode_t createMode,
             std::optional<mode_t> finalMode, const std::function<bool(TFileSink&)>& produce,
             int& error) {
  const auto failed = [&error](int number) {
    error = number;
    return false;
  };
  TTemporaryEntry temporary(folderFd);
  if (!temporary.Create(createMode)) return failed(errno);
  const int fd = temporary.Fd();
  TBufferedFile file(fd);
  TFileSink sink = [&file](const void* data, std::size_t count) { return file.Write(data, count); };
  if (!produce(sink)) return failed(file.Error());
  if (!file.Flush()) return failed(file.Error());
  if (finalMode && ::fchmod(fd, *finalMode) != 0) return failed(errno);
  // A full disk may only show when the data reach it.
  if (::fsync(fd) != 0) return failed(errno);
  if (!temporary.Close()) return failed(errno);
  if (!temporary.RenameTo(name)) return failed(errno);
  // The rename itself must reach the disk too, or a crash could bring back
  // the old file after the user was told the save succeeded.
  ::fsync(folderFd);
  return true;
}

// The file a chain of symbolic links at `path` ends at, even when that file
// does not exist yet; `path` itself when it is no link. Relative targets are
// read from the folder of the link that names them. False, errno set, when
// a link cannot be read or the chain does not end.
bool FollowLinks(std::string path, std::string& end) {
  // As many hops as the system itself follows before it gives up.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
      end = std::move(path);
      return true;
    }
    std::vector<char> target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return false;
    // The link changed between the two looks.
    if (length == 0 || static_cast<std::size_t>(length) >= target.size()) {
      errno = EAGAIN;
      return false;
    }
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : FolderOfPath(path) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

// A pipe, a terminal or another device cannot be replaced: what is meant is
// to write into it, as a shell's redirection would.
bool WriteIntoSpecialFile(const std::string& path, const std::function<bool(TFileSink&)>& produce,
                          int& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  TBufferedFile file(fd);
  TFileSink sink = [&file](const void* data, std::size_t count) { return file.Write(data, count); };
  bool ok = false;
  try {
    ok = produce(sink) && file.Flush();
  } catch (...) {
    ::close(fd);
    throw;
  }
  error = file.Error();
  if (::close(fd) != 0) {
    if (ok) error = errno;
    return false;
  }
  return ok;
}

// The folder at `folder` opened for the replacement: for reading, so that
// it can be flushed; a folder that may be written in but not read is only
// used, as it cannot be flushed anyway.
int OpenFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The body of ReplaceFileContents; `error` as it tells.
bool Replace(const std::string& requested, const std::function<bool(TFileSink&)>& produce,
             int& error) {
  error = 0;
  if (requested.empty() || requested.back() == '/') {
    error = requested.empty() ? ENOENT : EISDIR;
    return false;
  }
  struct stat existing {};
  if (::stat(requested.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      error = EISDIR;
      return false;
    }
    if (!S_ISREG(existing.st_mode)) return WriteIntoSpecialFile(requested, produce, error);
  }
  // Through a symbolic link the file it names is replaced and the link stays.
  std::string path;
  if (!FollowLinks(requested, path)) {
    error = errno;
    return false;
  }
  const TFd folder(OpenFolder(FolderOfPath(path)));
  if (folder.Get() < 0) {
    error = errno;
    return false;
  }
  const std::string name = FileNameOf(path);
  if (::fstatat(folder.Get(), name.c_str(), &existing, 0) == 0 && S_ISREG(existing.st_mode))
    return Install(folder.Get(), name, existing.st_mode & 0777, existing.st_mode & 07777, produce,
                   error);
  return Install(folder.Get(), name, 0666, std::nullopt, produce, error);
}

}  // namespace

bool ReplaceFileContents(const std::string& requested,
                         const std::function<bool(TFileSink&)>& produce, int* error) {
  int failure = 0;
  const bool replaced = Replace(requested, produce, failure);
  if (error != nullptr) *error = replaced ? 0 : failure;
  return replaced;
}

bool ReplaceFolderEntry(int folderFd, const std::string& name, mode_t mode,
                        const std::function<bool(TFileSink&)>& produce, int* error) {
  int failure = EINVAL;
  const bool replaced = !name.empty() && name.find('/') == std::string::npos &&
                        Install(folderFd, name, mode, mode, produce, failure);
  if (error != nullptr) *error = replaced ? 0 : failure;
  return replaced;
}

}  // namespace horvane
