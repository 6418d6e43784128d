// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What each of the nine settings may hold.
//
// One set of rules for every reader: the document check refuses a
// document whose settings break them, and the settings store takes a
// value that breaks them as its default and says so. A value that passes
// them means the same to both, so the window never runs on settings a
// document could not carry, and never saves a document its own load
// would refuse.
//
//   booleans  a whole number, decimal or 0x hex (non-zero is true)
//   Rounding  a whole number from 0 to 8
//   fonts     a text of fewer than 10 characters (which stores no font,
//             the font stays as it is), or the seven fields
//             face:colour:height:pitch:size:bold:italic with a face
//             without control characters, whole numbers for colour and
//             height, a pitch of 0, 1 or 2, a size of kMinFontSize to
//             kMaxFontSize points, "B" or a blank, "I" or a blank (or
//             nothing: a blank at the end of a line is trimmed away).
//
// Lines and keys other than the nine are nobody's business here: a
// hand-edited settings file may hold them, and they stay as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/CurrentSettings.h"

namespace horvane {

// Font sizes, in points, a window or a report can use. Far larger ones
// make a window that needs gigabytes to draw a single line.
inline constexpr std::int32_t kMinFontSize = 4;
inline constexpr std::int32_t kMaxFontSize = 96;

// Why `value` is no value of the setting `key` (one of the nine, any case),
// as the end of a sentence ("is not a number", "is not a rounding (0 to
// 8)"); empty when it is sound or `key` is none of the nine.
std::string SettingValueProblem(std::string_view key, std::string_view value);

// One setting of a settings file that breaks the rules.
struct TSettingProblem {
  std::string Key;    // as the program spells it
  std::string Value;  // as the file holds it (Windows-1252)
  std::string Why;    // SettingValueProblem
};

// Every one of the nine settings in `lines` whose value breaks the rules,
// in the order of the keys.
std::vector<TSettingProblem> SettingsProblems(const std::vector<std::string>& lines);

// The value a setting that breaks the rules is read as: its default, the
// dialog's own font for a font.
std::string DefaultSettingText(std::string_view key);

// `lines` with every setting that breaks the rules rewritten, where it
// stands, to DefaultSettingText: what they mean to the program, in a form
// every reader takes. Other lines stay as they were.
std::vector<std::string> WithSoundSettings(std::vector<std::string> lines);

// `values` in a form the rules take: a rounding outside 0 to 8 becomes no
// rounding (0), a font size outside kMinFontSize to kMaxFontSize the
// nearest size inside, and a font whose face could not be stored (a
// control character or ":") the dialog's own font.
TCurrentSettings SoundSettings(TCurrentSettings values);

}  // namespace horvane
