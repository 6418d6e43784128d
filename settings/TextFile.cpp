// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "files/ReplaceFile.h"

namespace horvane {

// `bytes` is cleared at the start and on every refusal, so the caller sees text only on Read. Only
// ENOENT and ENOTDIR count as Missing. Any other open failure, such as a denied access, is
// Unreadable, with strerror's text as the reason.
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
  // The tests use fstat on the open descriptor, so they describe the very file that is read.
  // Failures go into `problem` rather than returning, so the single close below runs on every path
  // after open.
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
  // EINTR retries the read; a read of zero bytes is the end of the file.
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

// "a\r\nb\rc\n" gives "a", "b" and "c": CR LF is one line end. A last line without an end is kept,
// a final line end adds no empty line, "\n\n" gives two empty lines, and empty input gives none.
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
  return ReplaceFileContents(
      target, [&bytes](TFileSink& sink) { return sink(bytes.data(), bytes.size()); });
}

// The last line also gets CR LF, and no lines give an empty text. SplitFileLines gives the same
// lines back when none holds CR, LF or NUL.
std::string JoinFileLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace horvane
