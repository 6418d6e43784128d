// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/SettingsFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/public/TextCodec.h"
#include "settings/IniCodec.h"
#include "settings/SettingsNotices.h"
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

// The settings files of this run that could not be written, by path, with
// the lines they should hold. Until a write succeeds these lines, not the
// file, are what the program reads: the settings in force live on in
// memory, and a document saved or a recovery written carries them.
std::map<std::string, std::vector<std::string>>& Unwritten() {
  static std::map<std::string, std::vector<std::string>> unwritten;
  return unwritten;
}

// `text` from a settings file, for a message: UTF-8, control characters as
// \xNN, cut after 40 characters.
std::string ShownValue(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else {
      shown += engine::Windows1252ToUtf8(text.substr(i, 1));
    }
  }
  if (text.size() > kShown) shown += "...";
  return shown;
}

// What the program does instead of a setting that breaks the rules.
std::string InsteadOf(std::string_view key) {
  if (key.ends_with("Font")) return "the standard font is used";
  if (key == "EntryUnits") return "times are typed in hours and minutes";
  if (key == "ResultUnits") return "results are shown in hours and minutes";
  if (key == "CalculatorMode") return "calculator mode is off";
  if (key == "Clock24") return "the 12-hour clock is used";
  if (key == "ToolTips") return "tool-tip hints are shown";
  return "no rounding is used";
}

std::string SettingProblemText(const std::string& path, const TSettingProblem& problem) {
  return path + ": " + problem.Key + "=" + ShownValue(problem.Value) + " " + problem.Why + "; " +
         InsteadOf(problem.Key) + ".";
}

// The file's bytes, saying once why a file that is there cannot be read
// and that a zero byte cuts it short.
TFileRead ReadFileLines(const std::string& path, std::string& bytes) {
  std::string why;
  const TFileRead read = ReadWholeFile(path, bytes, &why);
  if (read == TFileRead::Unreadable) {
    NoteSettingsProblem(path + " cannot be read (" + why + "); the default settings are used.");
  } else if (read == TFileRead::Read && bytes.find('\0') != std::string::npos) {
    NoteSettingsProblem(path + " holds a zero byte; nothing after it is read.");
  }
  return read;
}

void NoteProblems(const std::string& path, const std::vector<TSettingProblem>& problems) {
  for (const TSettingProblem& problem : problems)
    NoteSettingsProblem(SettingProblemText(path, problem));
}

// The lines of the settings file at `path` as this run has it: held in
// memory after a failed write, else read from the file; nothing when there
// is no file or it cannot be read.
std::optional<std::vector<std::string>> RawSettingsLines(const std::string& path) {
  if (const auto held = Unwritten().find(path); held != Unwritten().end()) return held->second;
  std::string bytes;
  if (ReadFileLines(path, bytes) != TFileRead::Read) return std::nullopt;
  return SplitFileLines(bytes);
}

// Writes `lines` to the settings file at `path`, or, when the file cannot
// be replaced (`replaceable` false: it is there but cannot be read, and so
// may be something else) or written, holds them in memory and says so once.
void PutLines(const std::string& path, const std::vector<std::string>& lines, bool replaceable) {
  if (replaceable && ReplaceFile(path, JoinFileLines(lines))) {
    Unwritten().erase(path);
    return;
  }
  Unwritten()[path] = lines;
  NoteSettingsProblem("Unable to write to " + path +
                      ".  The settings stay in force until the program ends, but are not kept.");
}

}  // namespace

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
  const std::string path = SettingsFilePath(baseName, false);
  std::vector<TSettingProblem> problems;
  TCurrentSettings values = SettingsFromIniLines(
      RawSettingsLines(path).value_or(std::vector<std::string>{}), current, &problems);
  NoteProblems(path, problems);
  return values;
}

void WriteSettingsFile(std::string_view baseName, const TCurrentSettings& values) {
  const std::string path = SettingsFilePath(baseName, true);
  // Other sections and keys of the file are kept: from what this run holds
  // in memory when the file could not be written before, else from the file.
  std::string bytes;
  const bool replaceable = ReadWholeFile(path, bytes) != TFileRead::Unreadable;
  const auto held = Unwritten().find(path);
  const std::vector<std::string> existing =
      held != Unwritten().end() ? held->second : SplitFileLines(bytes);
  PutLines(path, SettingsToIniLines(values, existing), replaceable);
}

std::optional<std::vector<std::string>> ReadSettingsFileLines(std::string_view baseName) {
  const std::string path = SettingsFilePath(baseName, false);
  std::optional<std::vector<std::string>> lines = RawSettingsLines(path);
  if (!lines) return lines;
  NoteProblems(path, SettingsProblems(*lines));
  // A value that breaks the rules goes on as the default it is read as,
  // so that a document never carries what its own load would refuse.
  return WithSoundSettings(std::move(*lines));
}

void WriteSettingsFileLines(std::string_view baseName, const std::vector<std::string>& lines) {
  const std::string path = SettingsFilePath(baseName, true);
  std::string bytes;
  PutLines(path, lines, ReadWholeFile(path, bytes) != TFileRead::Unreadable);
}

bool SettingsHeldInMemory(std::string_view baseName) {
  return Unwritten().count(SettingsFilePath(baseName, false)) > 0;
}

void ForgetSettingsHeldInMemory() {
  Unwritten().clear();
}

}  // namespace horvane
