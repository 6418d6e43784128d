// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Compiling filter text into a filter: parse, verify, normalise, build.

#include <memory>
#include <string>

#include "engine/filter/ExpToken.h"
#include "engine/filter/FilterProgram.h"
#include "engine/filter/FilterVerify.h"
#include "engine/filter/RecordsBitmap.h"

namespace horvane::engine {

struct TFilter {
  int Handle = 0;
  std::string Text;
  TExpTokenPtr Expression;
  TFilterProgram Program;
  TRecordsBitmap Bitmap;
  bool Active = false;
  TOptimizeLevel OptimizeLevel = olNone;
};

// Parses, verifies, normalises and builds `text` against `table`. Raises
// error 10051 ("Filter error for the table '%s' - %s") on any failure.
std::unique_ptr<TFilter> CompileFilter(const std::string& text, const TFilterTable& table,
                                       bool caseInsensitive, bool noPartialCompare);

}  // namespace horvane::engine
