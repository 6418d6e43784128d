// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings file's INI text, read from and written to lines in memory.
//
// Working on lines rather than on a file lets documents carry the settings
// file's lines and lets tools read a document's settings without touching
// the user's own settings file.
//
// The file holds one section, "[Settings]", with one "Key=Value" line per
// setting. Reading follows the usual INI habits: section and key names
// compare without regard to case, blanks around names and values are
// ignored, one pair of matching quotes around a value is dropped, and the
// first occurrence of a key wins.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/CurrentSettings.h"
#include "settings/SettingsRules.h"

namespace horvane {

inline constexpr std::string_view kSettingsSection = "Settings";

// The keys in the order they are written.
inline constexpr std::array<std::string_view, 9> kSettingsKeys = {
    "PrinterFont",    "CaptionFont", "FieldFont", "EntryUnits", "ResultUnits",
    "CalculatorMode", "Clock24",     "ToolTips",  "Rounding"};

// The value of `key` in `section`, or nothing when either is missing.
std::optional<std::string> ReadIniString(const std::vector<std::string>& lines,
                                         std::string_view section, std::string_view key);

// `lines` with `key` of `section` set to `value`: a key already present is
// rewritten where it stands, a missing one added after the section's last
// entry, a missing section added at the end. Other lines stay as they were.
std::vector<std::string> WithIniString(std::vector<std::string> lines, std::string_view section,
                                       std::string_view key, std::string_view value);

// Reads the nine settings from the lines of a settings file. A font whose
// text is missing or shorter than 10 characters keeps its font from
// `current`; every other setting that is missing takes its default (not its
// value in `current`). A value that breaks the rules of SettingsRules.h is
// read as its default (the dialog's own font for a font) and, with
// `problems`, listed there. Booleans are integers, non-zero meaning true;
// integers are decimal or 0x hex.
TCurrentSettings SettingsFromIniLines(const std::vector<std::string>& lines,
                                      const TCurrentSettings& current,
                                      std::vector<TSettingProblem>* problems = nullptr);

// The lines of a settings file that held `existing` once the nine settings of
// `values` have been written into it. A key already present is rewritten
// where it stands; a missing key is added after the section's last entry, so
// an empty `existing` gives "[Settings]" and the nine keys in their order.
// Other lines and sections are kept as they were. The values are written
// as SoundSettings gives them, so what is written always reads back.
std::vector<std::string> SettingsToIniLines(const TCurrentSettings& values,
                                            const std::vector<std::string>& existing = {});

}  // namespace horvane
