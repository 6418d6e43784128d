// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/filter/FilterIndexScan.h"

#include <cstring>

#include "engine/cursor/DataCursor.h"
#include "engine/filter/FilterValue.h"
#include "engine/public/FieldTypes.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/IndexDefinition.h"
#include "engine/storage/IndexFile.h"

namespace horvane::engine {

namespace {

// The slots to try, in order: the primary index (when the table has one),
// then the secondary indexes.
std::vector<int> CandidateSlots(TIndexFile& indexFile) {
  std::vector<int> slots;
  // Slot 0 is the primary index and is skipped when the table has none. Secondary slots run from 1
  // to GetIndexCount inclusive.
  if (!indexFile.GetNoPrimaryIndex()) slots.push_back(0);
  for (int slot = 1; slot <= indexFile.GetIndexCount(); ++slot) slots.push_back(slot);
  return slots;
}

bool PlanFor(TIndexFile& indexFile, const TFilterTable& table,
             const TFilterProgram::TIndexableEquality& equality, TIndexScanPlan& plan) {
  const TFilterField& field = table.Field(equality.FieldNo);
  // Only equalities on string fields get a plan.
  if (field.DataType != etString) return false;
  for (int slot : CandidateSlots(indexFile)) {
    const TIndexDefinition& d = indexFile.GetIndexDefinition(slot);
    // The index must lead with the field, in ascending order both overall and for that field, so
    // keys with the same prefix lie together.
    if (d.KeyFieldCount == 0 || static_cast<int>(d.KeyFields[0]) != equality.FieldNo) continue;
    if (d.KeyDescending != 0 || d.KeyFieldDescending[0] != 0) continue;
    const bool indexFolds = d.KeyCaseInsensitive != 0;
    // A folded equality needs a folding index. A case-sensitive one may use either kind, because
    // the prefix below is folded whenever the index folds.
    if (equality.CaseInsensitive && !indexFolds) continue;

    plan.Slot = slot;
    // An equality that forms the whole filter gets olFull. One inside an AND chain gets olPartial,
    // and its candidates are still evaluated in full.
    plan.Level = equality.Root ? olFull : olPartial;
    plan.Prefix.clear();
    if (equality.ConstantIsNull) {
      // A null key is the single flag byte 0, matching the null flag of a record slot.
      plan.Prefix.push_back(0);
      return true;
    }
    // A stored text is at most PhysicalSize - 1 characters long.
    if (equality.Constant.size() >= field.PhysicalSize) {
      plan.NoCandidates = true;
      return true;
    }
    plan.Prefix.push_back(1);
    for (char c : equality.Constant) {
      const auto byte = static_cast<std::uint8_t>(c);
      plan.Prefix.push_back(indexFolds ? UpperCaseTable()[byte] : byte);
    }
    // The zero terminator limits the match to the exact text. Prefix 1,'A','B',0 matches only
    // "AB"; without the 0, as in a partial compare, it also matches "ABC".
    if (equality.PartialLength == 0) plan.Prefix.push_back(0);
    return true;
  }
  return false;
}

}  // namespace

TIndexScanPlan PlanIndexScan(TDataCursor& cursor, const TFilterTable& table,
                             const TFilterProgram& program) {
  TIndexScanPlan plan;
  // Tables with a locale and constant programs get an empty plan, whose Level is olNone.
  if (table.LanguageID != 0 || program.IsConstant()) return plan;
  TIndexFile& indexFile = cursor.Table().IndexFile();
  const auto equalities = program.IndexableEqualities();
  // An equality that is the whole filter first: its candidates are few.
  for (bool root : {true, false}) {
    for (const auto& equality : equalities) {
      if (equality.Root == root && PlanFor(indexFile, table, equality, plan)) return plan;
    }
  }
  return plan;
}

void ScanIndexCandidates(TDataCursor& cursor, const TIndexScanPlan& plan,
                         const std::function<void(std::int32_t)>& visit) {
  if (plan.Level == olNone || plan.NoCandidates) return;
  TTableReadLock lock(cursor.Table());
  TIndexFile& indexFile = cursor.Table().IndexFile();
  const int length = static_cast<int>(plan.Prefix.size());
  std::vector<std::uint8_t> key(static_cast<std::size_t>(indexFile.GetKeySize(plan.Slot)), 0);
  // A prefix longer than the index key cannot be compared, so no candidate is visited.
  if (static_cast<int>(key.size()) < length) return;
  // A filter that lets a whole table through walks the whole index once.
  TIndexFile::TScanScope scan(indexFile);
  TIndexPosition position;
  if (!indexFile.FindKeyPosition(plan.Slot, plan.Prefix.data(), length, position)) return;
  do {
    std::int32_t recordNumber = 0;
    indexFile.ReadPosition(plan.Slot, position, key.data(), &recordNumber);
    // Keys come in index order, so the first key that does not start with the prefix ends the run.
    if (std::memcmp(key.data(), plan.Prefix.data(), plan.Prefix.size()) != 0) return;
    visit(recordNumber);
  } while (indexFile.StepPosition(plan.Slot, position, 1));
}

}  // namespace horvane::engine
