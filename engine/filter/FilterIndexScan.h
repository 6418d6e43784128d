// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Index-based evaluation of filters.
//
// A filter that requires a string field to equal a constant (on its own or
// as one operand of an AND chain) can take the records that may pass from
// an index whose first key field is that field, instead of reading every
// record: the index entries whose key begins with the constant's key bytes
// are the candidates, and each candidate is then evaluated in full, so the
// result is the same set a full scan finds.
//
// A case-insensitive index serves both kinds of comparison (a case-
// sensitive equality implies the folded one); a case-sensitive index
// serves only case-sensitive comparisons. Indexes of tables with a locale
// (language ID other than 0) and descending first fields are not used.
// The primary index is tried first, then the secondary indexes in slot
// order.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/filter/ExpToken.h"
#include "engine/filter/FilterProgram.h"
#include "engine/filter/FilterVerify.h"

namespace horvane::engine {

class TDataCursor;

struct TIndexScanPlan {
  TOptimizeLevel Level = olNone;  // olNone: no index helps
  int Slot = -1;
  // The key bytes every candidate's key begins with.
  std::vector<std::uint8_t> Prefix;
  // No record can pass (the constant is longer than the field holds).
  bool NoCandidates = false;
};

// GetExpressionOptimizeLevel and ChangeToIndexForField in one: the best
// index for the program on the cursor's table, if any.
TIndexScanPlan PlanIndexScan(TDataCursor& cursor, const TFilterTable& table,
                             const TFilterProgram& program);

// Calls `visit` with the physical record number of every candidate.
void ScanIndexCandidates(TDataCursor& cursor, const TIndexScanPlan& plan,
                         const std::function<void(std::int32_t)>& visit);

}  // namespace horvane::engine
