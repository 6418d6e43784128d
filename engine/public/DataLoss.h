// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a restructure reports when it cannot carry something over into the
// new structure, and how the caller answers.

#include <functional>
#include <string>

namespace horvane::engine {

enum TDataLossCause {
  dlUnknown,            // an append failed for another reason
  dlKeyViolation,       // a record's key duplicates another's (context: index name)
  dlValidityCheckFail,  // a record fails a required/min/max check (context: field name)
  dlFieldDeletion,      // a field has no counterpart in the new structure (context: field name)
  dlFieldConversion,    // a value does not fit the new field's type or size (context: field name)
};

// Called once per loss while asking is on. `continueCopy` enters true;
// false stops the restructure, which then leaves the table as it was.
// Setting `stopAsking` silences later losses, which then keep the last
// answer.
using TDataLostEvent = std::function<void(TDataLossCause cause, const std::string& context,
                                          bool& continueCopy, bool& stopAsking)>;

// Progress of a restructure in percent; told 100 when a copy ends.
using TRestructureProgressEvent = std::function<void(int percent)>;

}  // namespace horvane::engine
