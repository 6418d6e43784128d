// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace horvane {

namespace fs = std::filesystem;

TFileRead ReadWholeFile(const std::string& path, std::string& bytes, std::string* why,
                        std::size_t limit) {
  bytes.clear();
  const auto refuse = [&](std::string reason) {
    if (why) *why = std::move(reason);
    bytes.clear();
    return TFileRead::Unreadable;
  };
  // Without O_NONBLOCK a pipe with no writer would hold the open forever.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return TFileRead::Missing;
    return refuse(std::strerror(errno));
  }
  struct stat info {};
  std::string problem;
  if (fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    problem = "it is a folder";
  } else if (!S_ISREG(info.st_mode)) {
    problem = "it is a pipe or a device, not a file";
  } else if (static_cast<std::uintmax_t>(info.st_size) > limit) {
    problem = "it is larger than " + std::to_string(limit / 1024) + " KiB";
  }
  char buffer[4096];
  while (problem.empty()) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      problem = std::strerror(errno);
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    // The file may grow while it is read.
    if (bytes.size() > limit)
      problem = "it is larger than " + std::to_string(limit / 1024) + " KiB";
  }
  close(fd);
  if (!problem.empty()) return refuse(std::move(problem));
  return TFileRead::Read;
}

std::vector<std::string> SplitFileLines(std::string_view bytes) {
  if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos)
    bytes = bytes.substr(0, nul);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

bool ReplaceFile(const std::string& target, const std::string& bytes) {
  std::error_code ec;
  std::string finalPath = target;
  if (fs::is_symlink(target, ec)) {
    // Keep the link and replace what it points at.
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (ec) return false;
    finalPath = resolved.string();
  }
  const fs::path finalFile(finalPath);
  mode_t mode = 0666;
  if (struct stat info{}; stat(finalPath.c_str(), &info) == 0) mode = info.st_mode & 07777;

  std::string tempPath;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempPath = (finalFile.parent_path() /
                ("." + finalFile.filename().string() + "." + std::to_string(getpid()) + "." +
                 std::to_string(attempt) + ".tmp"))
                   .string();
    // open() applies the umask to a new file, as for any file we create.
    fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  bool ok = true;
  std::size_t written = 0;
  while (ok && written < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0)
      ok = false;
    else
      written += static_cast<std::size_t>(put);
  }
  if (ok && mode != 0666) ok = fchmod(fd, mode) == 0;
  // A full disk may only show when the data reach it.
  if (ok) ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok) ok = rename(tempPath.c_str(), finalPath.c_str()) == 0;
  if (!ok) {
    unlink(tempPath.c_str());
    return false;
  }
  const std::string folder =
      finalFile.parent_path().empty() ? "." : finalFile.parent_path().string();
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

std::string JoinFileLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace horvane
