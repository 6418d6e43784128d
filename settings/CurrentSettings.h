// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One set of the settings and their defaults.
//
// There is no program-wide copy: each open document's session holds the
// settings in force for it (data/Session.h), and whatever formats, rounds,
// reports or exports is handed them.
#pragma once

#include <cstdint>

#include "settings/FontText.h"

namespace horvane {

// Rounding index of the list "No Rounding", "5 Minutes", ... "60 Minutes".
// Any value outside 0 to kMaxRounding counts as no rounding, and is read
// and written as 0 (SettingsRules.h).
inline constexpr std::int32_t kNoRounding = 0;
inline constexpr std::int32_t kMaxRounding = 8;

// One set of the nine settings. A default-constructed value holds every
// default: the three fonts are the dialog's own font, units in hours and
// minutes, the 12-hour clock, calculator mode off, tool tips on, no rounding.
struct TCurrentSettings {
  TFontRecord PrinterFont = DialogFont();
  TFontRecord CaptionFont = DialogFont();
  TFontRecord FieldFont = DialogFont();
  bool EntryUnits = true;   // true: hours and minutes; false: hundredths
  bool ResultUnits = true;  // true: hours and minutes; false: hundredths
  bool Clock24 = false;
  bool CalculatorMode = false;
  bool ToolTips = true;
  std::int32_t Rounding = kNoRounding;

  bool operator==(const TCurrentSettings&) const = default;
};

}  // namespace horvane
