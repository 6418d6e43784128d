#include "settings/SettingsFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "settings/IniCodec.h"

namespace horvane {
namespace {

namespace fs = std::filesystem;

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return {};
}

std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// "$HOME" at the start of a folder stands for the home folder.
std::string ExpandHome(const std::string& folder) {
  constexpr std::string_view kHome = "$HOME";
  if (!folder.starts_with(kHome)) return folder;
  const std::string rest = folder.substr(kHome.size());
  if (!rest.empty() && rest.front() != '/') return folder;
  return HomeFolder() + rest;
}

enum class TFileRead { Missing, Unreadable, Read };

TFileRead ReadWholeFile(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? TFileRead::Missing : TFileRead::Unreadable;
  struct stat info {};
  TFileRead result = TFileRead::Read;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) result = TFileRead::Unreadable;
  char buffer[4096];
  while (result == TFileRead::Read) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      result = TFileRead::Unreadable;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  if (result != TFileRead::Read) bytes.clear();
  return result;
}

// Lines as the settings file may hold them: any of the three line ends,
// and nothing after a NUL byte.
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

// XDG_DOCUMENTS_DIR from a user-dirs.dirs file: a quoted absolute path or
// one that starts with "$HOME", with backslash escapes.
std::string UserDirsDocumentsFolder(const std::string& configFolder) {
  std::string bytes;
  if (ReadWholeFile(configFolder + "/user-dirs.dirs", bytes) != TFileRead::Read) return {};
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  for (const std::string& line : SplitFileLines(bytes)) {
    std::string_view text = line;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.starts_with(kKey)) continue;
    text.remove_prefix(kKey.size());
    if (text.size() < 2 || text.front() != '"') continue;
    text.remove_prefix(1);
    std::string folder;
    bool closed = false;
    for (std::size_t i = 0; i < text.size() && !closed; ++i) {
      if (text[i] == '"') {
        closed = true;
      } else if (text[i] == '\\' && i + 1 < text.size()) {
        folder += text[++i];
      } else {
        folder += text[i];
      }
    }
    if (!closed) continue;
    folder = ExpandHome(folder);
    if (folder.starts_with('/')) return folder;
  }
  return {};
}

// Writes `bytes` to a new file beside `target` and renames it over the
// target, so the old file stays whole until the new one is complete.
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

}  // namespace

EIniWriteError::EIniWriteError(const std::string& path)
    : std::runtime_error("Unable to write to " + path), path_(path) {}

std::string DocumentsFolder() {
  if (const std::string fromEnvironment = EnvironmentValue("XDG_DOCUMENTS_DIR");
      !fromEnvironment.empty())
    return WithTrailingSlash(ExpandHome(fromEnvironment));
  const std::string home = HomeFolder();
  std::string configFolder = EnvironmentValue("XDG_CONFIG_HOME");
  if (configFolder.empty() && !home.empty()) configFolder = home + "/.config";
  if (!configFolder.empty()) {
    if (std::string folder = UserDirsDocumentsFolder(configFolder); !folder.empty())
      return WithTrailingSlash(std::move(folder));
  }
  if (home.empty()) return {};
  return WithTrailingSlash(home) + "Documents/";
}

std::string SettingsFolder(bool create) {
  const std::string folder = DocumentsFolder() + "Horvane/";
  if (create) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
  }
  return folder;
}

std::string SettingsFilePath(std::string_view baseName, bool createFolder) {
  return SettingsFolder(createFolder) + std::string(baseName) + ".ini";
}

TCurrentSettings ReadSettingsFile(std::string_view baseName, const TCurrentSettings& current) {
  return SettingsFromIniLines(ReadSettingsFileLines(baseName).value_or(std::vector<std::string>{}),
                              current);
}

void WriteSettingsFile(std::string_view baseName, const TCurrentSettings& values) {
  const std::string path = SettingsFilePath(baseName, true);
  std::string bytes;
  // Other sections and keys of the file are kept, so a file that exists
  // but cannot be read is not replaced.
  if (ReadWholeFile(path, bytes) == TFileRead::Unreadable) throw EIniWriteError(path);
  if (!ReplaceFile(path, JoinFileLines(SettingsToIniLines(values, SplitFileLines(bytes)))))
    throw EIniWriteError(path);
}

std::optional<std::vector<std::string>> ReadSettingsFileLines(std::string_view baseName) {
  std::string bytes;
  if (ReadWholeFile(SettingsFilePath(baseName, false), bytes) != TFileRead::Read)
    return std::nullopt;
  return SplitFileLines(bytes);
}

void WriteSettingsFileLines(std::string_view baseName, const std::vector<std::string>& lines) {
  const std::string path = SettingsFilePath(baseName, true);
  if (!ReplaceFile(path, JoinFileLines(lines))) throw EIniWriteError(path);
}

}  // namespace horvane
