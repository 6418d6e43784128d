// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/IniCodec.h"

#include <cstddef>
#include <cstdint>

#include "engine/public/Collation.h"
#include "settings/NumberText.h"
#include "settings/SettingsRules.h"

namespace horvane {
namespace {

// Only spaces and tabs count as blanks; an all-blank text gives an empty view, e.g. "  a b\t"
// gives "a b".
std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

using engine::SameNameIgnoringCase;

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  // Blanks before "[" are allowed; without "]" the rest of the line is the name, so "[Settings"
  // names "Settings", and text after "]" is ignored.
  line = Trim(line);
  if (!line.starts_with('[')) return std::nullopt;
  line.remove_prefix(1);
  return Trim(line.substr(0, line.find(']')));
}

// The key of a "key=value" line, or nothing for a line without "=".
std::optional<std::string_view> KeyName(std::string_view line) {
  // The key is the trimmed text before the first "=", so "=x" has an empty key and "a=b=c" has key
  // "a".
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(0, equals));
}

// Callers pass only lines whose key matched, so the line holds "=". Quotes are dropped only when
// the same kind opens and closes: "'x'" gives x, while "\"x'" and a lone quote stay as they are.
std::string_view ValueText(std::string_view line) {
  std::string_view value = Trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

// Index of the first "[section]" line, or lines.size() when there is none.
std::size_t FindSection(const std::vector<std::string>& lines, std::string_view section) {
  // Only the first header of that name is found; later headers with the same name are not looked
  // at.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i]);
    if (name && SameNameIgnoringCase(*name, section)) return i;
  }
  return lines.size();
}

// Index of the line after the section that starts at `header`.
std::size_t SectionEnd(const std::vector<std::string>& lines, std::size_t header) {
  // A section runs up to the next header line or the end of the lines, blank lines included.
  std::size_t end = header + 1;
  while (end < lines.size() && !SectionName(lines[end])) ++end;
  return end;
}

// Any parsable integer counts: "0" and "0x0" are false, "2" is true; an unreadable text such as
// "yes" gives the fallback.
bool ReadBool(const std::vector<std::string>& lines, std::string_view key, bool fallback) {
  const auto text = ReadIniString(lines, kSettingsSection, key);
  if (!text) return fallback;
  const auto number = ParseIniInt32(*text);
  return number ? *number != 0 : fallback;
}

std::int32_t ReadInt(const std::vector<std::string>& lines, std::string_view key,
                     std::int32_t fallback) {
  const auto text = ReadIniString(lines, kSettingsSection, key);
  if (!text) return fallback;
  return ParseIniInt32(*text).value_or(fallback);
}

// A missing key becomes the empty text, which TextToFont, being shorter than 10 characters,
// answers with `current`.
TFontRecord ReadFont(const std::vector<std::string>& lines, std::string_view key,
                     const TFontRecord& current) {
  return TextToFont(ReadIniString(lines, kSettingsSection, key).value_or(""), current);
}

std::string BoolText(bool value) {
  return value ? "1" : "0";
}

}  // namespace

// inSection is reset at every header, so lines before the first header are skipped and a repeated
// "[Settings]" is searched too; the first matching key in file order wins.
std::optional<std::string> ReadIniString(const std::vector<std::string>& lines,
                                         std::string_view section, std::string_view key) {
  bool inSection = false;
  for (const std::string& line : lines) {
    if (const auto name = SectionName(line)) {
      inSection = SameNameIgnoringCase(*name, section);
      continue;
    }
    if (!inSection) continue;
    const auto name = KeyName(line);
    if (name && SameNameIgnoringCase(*name, key)) return std::string(ValueText(line));
  }
  return std::nullopt;
}

TCurrentSettings SettingsFromIniLines(const std::vector<std::string>& fileLines,
                                      const TCurrentSettings& current,
                                      std::vector<TSettingProblem>* problems) {
  // Problems are judged on the raw file lines; the lines are rewritten by WithSoundSettings only
  // when some were found.
  std::vector<TSettingProblem> found = SettingsProblems(fileLines);
  // A value that breaks the rules is read as its default, as though the
  // file held that.
  const std::vector<std::string> lines = found.empty() ? fileLines : WithSoundSettings(fileLines);
  if (problems) *problems = std::move(found);
  // Fonts fall back to `current`, every other setting to `defaults`, never to its value in
  // `current`.
  const TCurrentSettings defaults;
  TCurrentSettings values;
  values.PrinterFont = ReadFont(lines, "PrinterFont", current.PrinterFont);
  values.CaptionFont = ReadFont(lines, "CaptionFont", current.CaptionFont);
  values.FieldFont = ReadFont(lines, "FieldFont", current.FieldFont);
  values.EntryUnits = ReadBool(lines, "EntryUnits", defaults.EntryUnits);
  values.ResultUnits = ReadBool(lines, "ResultUnits", defaults.ResultUnits);
  values.CalculatorMode = ReadBool(lines, "CalculatorMode", defaults.CalculatorMode);
  values.Clock24 = ReadBool(lines, "Clock24", defaults.Clock24);
  values.ToolTips = ReadBool(lines, "ToolTips", defaults.ToolTips);
  values.Rounding = ReadInt(lines, "Rounding", defaults.Rounding);
  return values;
}

std::vector<std::string> WithIniString(std::vector<std::string> lines, std::string_view section,
                                       std::string_view key, std::string_view value) {
  // When the section is missing its header is appended, and header, the old size, is then the
  // index of that new line.
  std::size_t header = FindSection(lines, section);
  if (header == lines.size()) lines.push_back("[" + std::string(section) + "]");
  std::string line = std::string(key) + "=" + std::string(value);
  const std::size_t end = SectionEnd(lines, header);
  // afterLastEntry tracks the line after the last non-blank line, e.g. "[S]", "A=1", "", "[X]"
  // puts a new "B=2" at index 2, before the blank line.
  std::size_t at = header + 1;
  std::size_t afterLastEntry = header + 1;
  for (; at < end; ++at) {
    const auto name = KeyName(lines[at]);
    if (name && SameNameIgnoringCase(*name, key)) break;
    if (!Trim(lines[at]).empty()) afterLastEntry = at + 1;
  }
  // Only the first matching key is rewritten; any later duplicates in the section stay untouched.
  if (at < end) {
    lines[at] = std::move(line);
  } else {
    // Blank lines that close the section stay between it and the next one.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(afterLastEntry), std::move(line));
  }
  return lines;
}

std::vector<std::string> SettingsToIniLines(const TCurrentSettings& given,
                                            const std::vector<std::string>& existing) {
  // Values pass through SoundSettings first, so the texts written are always ones the reader
  // accepts.
  const TCurrentSettings values = SoundSettings(given);
  // The texts must follow kSettingsKeys in order, since the loop below pairs them by index.
  const std::array<std::string, kSettingsKeys.size()> texts = {
      FontToText(values.PrinterFont), FontToText(values.CaptionFont),
      FontToText(values.FieldFont),   BoolText(values.EntryUnits),
      BoolText(values.ResultUnits),   BoolText(values.CalculatorMode),
      BoolText(values.Clock24),       BoolText(values.ToolTips),
      std::to_string(values.Rounding)};

  std::vector<std::string> lines = existing;
  if (FindSection(lines, kSettingsSection) == lines.size()) {
    lines.push_back("[" + std::string(kSettingsSection) + "]");
  }
  // Each missing key lands after the previous one, so new keys appear in the order of
  // kSettingsKeys.
  for (std::size_t k = 0; k < kSettingsKeys.size(); ++k) {
    lines = WithIniString(std::move(lines), kSettingsSection, kSettingsKeys[k], texts[k]);
  }
  return lines;
}

}  // namespace horvane
