/*
 * Implements the engine's stream over one file descriptor, opened read-write with truncation for
 * kCreate and read-only otherwise. Read and Write loop over partial transfers and retry on EINTR,
 * answering a short count at end of file or on error instead of throwing; Seek maps the engine's
 * origins onto lseek.
 */
#include "bench/FileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace horvane::bench {

FileStream::FileStream(const std::string& path, Mode mode)
    : fd_(::open(path.c_str(),
                 (mode == kCreate ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY) | O_CLOEXEC, 0644)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
}

FileStream::~FileStream() {
  ::close(fd_);
}

std::int64_t FileStream::Read(void* buffer, std::int64_t count) {
  auto* bytes = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd_, bytes + done, static_cast<std::size_t>(count - done));
    if (got < 0 && errno == EINTR) continue;
    // A zero return means end of file, so the count handed back may be short of `count`.
    if (got <= 0) break;
    done += got;
  }
  return done;
}

std::int64_t FileStream::Write(const void* buffer, std::int64_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(fd_, bytes + done, static_cast<std::size_t>(count - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += put;
  }
  return done;
}

std::int64_t FileStream::Seek(std::int64_t offset, int origin) {
  // Any origin other than end or current is taken as from the start; a failed lseek answers -1.
  const int whence = origin == engine::soFromEnd       ? SEEK_END
                     : origin == engine::soFromCurrent ? SEEK_CUR
                                                       : SEEK_SET;
  const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return at < 0 ? -1 : static_cast<std::int64_t>(at);
}

}  // namespace horvane::bench
