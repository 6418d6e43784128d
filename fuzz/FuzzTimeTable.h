// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's data module with a small time table, for the fuzz targets:
// made once per process and reused by every input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/DM.h"
#include "data/DocumentFile.h"
#include "data/DocumentState.h"
#include "data/SettingsLines.h"
#include "engine/public/DataSetError.h"
#include "engine/public/EngineError.h"
#include "engine/public/EngineTable.h"

namespace horvane::fuzz {

// The time table with a few lines whose IDs probe the filter's corners:
// blank, upper and lower case, a quote, a trailing blank, an asterisk, a
// Windows-1252 letter, all 25 characters; and one deleted line.
class FuzzTimeTable {
 public:
  static FuzzTimeTable& Instance();

  TDM& DM() { return dm_; }
  TDocumentContext& Context() { return context_; }
  TMemorySettingsLines& Settings() { return settings_; }
  // TimeTrx, in "Record Number" order.
  engine::TEngineTable& ByNumber() { return dm_.TimeTrx; }
  // A second component in "Employee" order, opened at the first call. A
  // target that opens documents must not use it: loading a document
  // replaces the table, which no foreign component may hold open.
  engine::TEngineTable& ByEmployee();
  // The image of the table with those lines, as saved.
  const std::vector<std::uint8_t>& Image() const { return image_; }

 private:
  FuzzTimeTable();
  ~FuzzTimeTable();

  TDM dm_;
  TDocumentState state_;
  TMemorySettingsLines settings_;
  TCurrentSettings inForce_;
  TDocumentContext context_;
  std::string employee_;
  engine::TEngineTable byEmployee_;
  std::vector<std::uint8_t> image_;
};

// Runs `call` and answers false, or true when the engine refused with one of
// its own errors, as it must for bad input. Anything else escapes: to the
// fuzzer an uncaught exception is a crash, which is what it is.
template <typename Call>
bool RefusedByEngine(Call&& call) {
  try {
    call();
    return false;
  } catch (const engine::EEngineError&) {
    return true;
  } catch (const engine::EDatabaseError&) {
    return true;
  }
}

}  // namespace horvane::fuzz
