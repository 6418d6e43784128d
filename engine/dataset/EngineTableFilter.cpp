// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Filter settings of the table component. The filter itself (expression,
// records bitmaps) is the filter layer's; this file only decides when a
// filter is made, compiled, installed on the cursor and dropped.

#include <utility>

#include "engine/cursor/CursorFilterHook.h"
#include "engine/cursor/DataCursor.h"
#include "engine/public/EngineTable.h"

namespace horvane::engine {

namespace {

// Makes (and, on an open table, compiles) the filter for `text`; null for
// an empty text. Raises before anything of the dataset changes.
std::unique_ptr<TTableFilter> MakeFilter(TEngineTable& table, const std::string& text,
                                         TFilterOptions options) {
  if (text.empty()) return nullptr;
  std::unique_ptr<TTableFilter> filter = CreateTableFilter(text, options);
  if (table.Active()) filter->Compile(table.Cursor());
  return filter;
}

}  // namespace

void TEngineTable::ReplaceFilter(const std::string& text, TFilterOptions options) {
  if (Active()) CheckBrowseMode();
  std::unique_ptr<TTableFilter> made = MakeFilter(*this, text, options);
  if (Active()) CloseFilter();
  filter_ = std::move(made);
  filterText_ = text;
  filterOptions_ = options;
  if (!Active()) return;
  if (filter_ && filtered_) cursor_->SetRecordFilter(filter_.get());
  if (filtered_) First();
}

void TEngineTable::SetFilter(const std::string& text) {
  // The same text again keeps the compiled filter.
  if (text == filterText_ && (filter_ != nullptr || text.empty())) return;
  ReplaceFilter(text, filterOptions_);
}

void TEngineTable::SetFilterOptions(TFilterOptions options) {
  if (options == filterOptions_) return;
  ReplaceFilter(filterText_, options);
}

void TEngineTable::SetFiltered(bool filtered) {
  if (!Active()) {
    filtered_ = filtered;
    return;
  }
  CheckBrowseMode();
  filtered_ = filtered;
  cursor_->SetRecordFilter(filtered_ && filter_ ? filter_.get() : nullptr);
  First();
}

}  // namespace horvane::engine
