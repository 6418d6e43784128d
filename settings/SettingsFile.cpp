// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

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
#include "settings/TextFile.h"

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

std::string ConfigFolder() {
  if (std::string folder = EnvironmentValue("XDG_CONFIG_HOME"); !folder.empty())
    return WithTrailingSlash(std::move(folder));
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : WithTrailingSlash(home) + ".config/";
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
