// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings that steer the time helpers, passed in by the caller.
#pragma once

namespace horvane {

// The part of the settings in force that the time helpers read. Callers fill
// it from the current settings at the moment of each call, so a toggle that
// changes between two calls is always honoured; the helpers keep no copy.
// The defaults are those of a first start without a settings file.
struct TimeSettings {
  // true: times are typed as hours and minutes with ":"; false: as hours and
  // hundredths of an hour with ".".
  bool EntryUnits = true;
  // true: durations are shown as hours and minutes; false: as hours with two
  // decimals.
  bool ResultUnits = true;
  // true: 24-hour clock (hours 0 to 23); false: 12-hour clock (hours 1 to 12,
  // optional "AM"/"PM").
  bool Clock24 = false;
  // Rounding option index 0 to 8; any other value means no rounding.
  int Rounding = 0;
};

}  // namespace horvane
