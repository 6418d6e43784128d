// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The filter of a table component: one expression under the dataset's
// filter options, compiled whenever the table opens or the settings change.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/cursor/CursorFilterHook.h"
#include "engine/filter/CursorFilters.h"

namespace horvane::engine {

namespace {

class TExpressionTableFilter final : public TTableFilter {
 public:
  TExpressionTableFilter(std::string text, TFilterOptions options)
      : text_(std::move(text)), options_(options) {}

  void Compile(TDataCursor& cursor) override {
    // The set is only kept once it compiled, so a failed compilation leaves
    // the previous state as it was. The cursor evaluates the filter when the
    // table installs it; evaluating here too would read the table twice.
    auto filters = std::make_unique<TCursorFilters>(cursor);
    const int handle = filters->AddFilter(text_, (options_ & foCaseInsensitive) != 0,
                                          (options_ & foNoPartialCompare) != 0);
    filters->ActivateFilter(handle, false);
    filters_ = std::move(filters);
  }

  void Release() override { filters_.reset(); }

  bool Active() const override { return filters_ != nullptr && filters_->Active(); }
  bool Passes(std::int32_t recordNumber) const override {
    return filters_ == nullptr || filters_->Passes(recordNumber);
  }
  std::int32_t PassingCount() const override {
    return filters_ == nullptr ? 0 : filters_->PassingCount();
  }
  void Rebuild(TDataCursor& cursor) override {
    if (filters_) filters_->Rebuild(cursor);
  }
  void RecordChanged(TDataCursor& cursor, std::int32_t recordNumber,
                     const std::uint8_t* record) override {
    if (filters_) filters_->RecordChanged(cursor, recordNumber, record);
  }
  void RecordDeleted(TDataCursor& cursor, std::int32_t recordNumber) override {
    if (filters_) filters_->RecordDeleted(cursor, recordNumber);
  }
  std::uint64_t PassingGeneration() const override {
    return filters_ == nullptr ? 0 : filters_->PassingGeneration();
  }
  void ListPassing(std::vector<std::int32_t>& out) const override {
    if (filters_) filters_->ListPassing(out);
  }

 private:
  std::string text_;
  TFilterOptions options_;
  std::unique_ptr<TCursorFilters> filters_;
};

}  // namespace

std::unique_ptr<TTableFilter> CreateTableFilter(const std::string& text, TFilterOptions options) {
  return std::make_unique<TExpressionTableFilter>(text, options);
}

}  // namespace horvane::engine
