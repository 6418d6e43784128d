// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace horvane::bench {

namespace {

// Reads errno when called, so it must come straight after the failing call; the message joins
// `what` and the path.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}

class Fd {
 public:
  // O_CLOEXEC keeps the descriptor out of child processes; the 0644 mode only matters when the
  // flags include O_CREAT.
  Fd(const std::string& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0644)) {
    if (fd_ < 0) Fail("cannot open", path);
  }
  ~Fd() { ::close(fd_); }
  // Copies are deleted so that only one object closes a given descriptor.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

class Scratch {
 public:
  Scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "horvane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make", pattern);
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

void WriteFileBytes(const std::string& path, const void* data, std::size_t size) {
  Fd fd(path, O_WRONLY | O_CREAT | O_TRUNC);
  const auto* bytes = static_cast<const char*>(data);
  // write may take fewer bytes than asked, so the loop advances until all are out; EINTR retries,
  // and a return of 0 throws rather than looping forever.
  while (size > 0) {
    const ssize_t written = ::write(fd.get(), bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("cannot write", path);
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

void ReadFileBytes(const std::string& path, void* data, std::size_t size) {
  Fd fd(path, O_RDONLY);
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(fd.get(), bytes, size);
    if (got < 0 && errno == EINTR) continue;
    // End of file before `size` bytes have arrived counts as a failure, so a file shorter than
    // `size` throws.
    if (got <= 0) Fail("cannot read", path);
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
}

std::size_t FileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) Fail("cannot stat", path);
  return static_cast<std::size_t>(info.st_size);
}

const std::string& ScratchFolder() {
  // Made on the first call and removed with its contents when static objects are destroyed at
  // exit; later calls answer the same path.
  static const Scratch scratch;
  return scratch.path();
}

}  // namespace horvane::bench
