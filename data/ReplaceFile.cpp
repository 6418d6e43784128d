// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/DocumentName.h"

namespace horvane {
namespace {

mode_t NewFileMode(const std::string& path) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, const void* data, std::size_t count) {
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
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

// Removes the temporary file unless it was installed.
class TTemporaryFile {
 public:
  explicit TTemporaryFile(std::string name) : name_(std::move(name)) {}
  ~TTemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!installed_) ::unlink(name_.c_str());
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  int fd_ = -1;
  bool installed_ = false;
  std::string name_;
};

// The file a chain of symbolic links at `path` ends at, even when that file
// does not exist yet; `path` itself when it is no link. Relative targets are
// read from the folder of the link that names them.
std::string FollowLinks(std::string path) {
  // As many hops as the system itself follows before it gives up.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return path;
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : FolderOfPath(path) + "/" + next;
  }
  return path;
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
  const std::string path = FollowLinks(requested);
  const std::string folder = FolderOfPath(path);
  // A short name of its own: the target's name with a suffix could pass the
  // longest name a folder entry may have.
  std::string pattern = folder + "/.hvn-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    error = errno;
    return false;
  }
  TTemporaryFile temporary(pattern);
  temporary.fd_ = fd;

  TBufferedFile file(fd);
  TFileSink sink = [&file](const void* data, std::size_t count) { return file.Write(data, count); };
  const auto failed = [&error](int number) {
    error = number;
    return false;
  };
  if (!produce(sink)) return failed(file.Error());
  if (!file.Flush()) return failed(file.Error());
  if (::fchmod(fd, NewFileMode(path)) != 0) return failed(errno);
  if (::fsync(fd) != 0) return failed(errno);
  const int closed = ::close(fd);
  temporary.fd_ = -1;
  if (closed != 0) return failed(errno);
  if (::rename(temporary.name_.c_str(), path.c_str()) != 0) return failed(errno);
  temporary.installed_ = true;

  // The rename itself must reach the disk too, or a crash could bring back
  // the old file after the user was told the save succeeded.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& requested,
                         const std::function<bool(TFileSink&)>& produce, int* error) {
  int failure = 0;
  const bool replaced = Replace(requested, produce, failure);
  if (error != nullptr) *error = replaced ? 0 : failure;
  return replaced;
}

}  // namespace horvane
