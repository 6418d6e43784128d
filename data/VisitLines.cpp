// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TDM::VisitLines: the one way the lines leave the data module.

#include "data/DM.h"

namespace horvane {
namespace {

using engine::TEngineTable;

constexpr const char* kRecordNumberOrder = "Record Number";
constexpr const char* kEmployeeIndex = "Employee";

// What WorkTab shows: its order and its filter. A visit changes only what
// it must, and puts back only what it changed, since every change of a
// filter in force costs an evaluation over the lines.
class TWorkTabView {
 public:
  explicit TWorkTabView(TEngineTable& work)
      : work_(work),
        indexName_(work.IndexName()),
        indexFields_(work.IndexFieldNames()),
        filter_(work.Filter()),
        filtered_(work.Filtered()) {}
  TWorkTabView(const TWorkTabView&) = delete;
  TWorkTabView& operator=(const TWorkTabView&) = delete;

  ~TWorkTabView() {
    try {
      Restore();
    } catch (const std::exception&) {
      // Only a table that failed underneath the visit gets here; whoever
      // reads WorkTab next sets the view it needs (as the sums do).
    }
  }

  void Select(const TLineScope& scope) {
    if (scope.Order == TLineScope::TOrder::Employee) {
      if (work_.IndexName() != kEmployeeIndex) work_.SetIndexName(kEmployeeIndex);
    } else if (!InRecordOrder()) {
      work_.SetIndexFieldNames(kRecordNumberOrder);
    }
    if (!scope.Employee) {
      if (work_.Filtered()) work_.SetFiltered(false);
      return;
    }
    const std::string text = EmployeeFilterText(*scope.Employee);
    if (work_.Filter() != text) work_.SetFilter(text);
    if (!work_.Filtered()) work_.SetFiltered(true);
  }

 private:
  bool InRecordOrder() const {
    return work_.IndexName().empty() &&
           (work_.IndexFieldNames().empty() || work_.IndexFieldNames() == kRecordNumberOrder);
  }

  void Restore() {
    if (work_.IndexName() != indexName_ || work_.IndexFieldNames() != indexFields_) {
      if (indexFields_.empty()) {
        work_.SetIndexName(indexName_);
      } else {
        work_.SetIndexFieldNames(indexFields_);
      }
    }
    if (work_.Filter() == filter_ && work_.Filtered() == filtered_) return;
    // Off first, so that the text is evaluated once, when it goes on.
    if (work_.Filtered()) work_.SetFiltered(false);
    work_.SetFilter(filter_);
    if (filtered_) work_.SetFiltered(true);
  }

  TEngineTable& work_;
  const std::string indexName_;
  const std::string indexFields_;
  const std::string filter_;
  const bool filtered_;
};

}  // namespace

void TDM::VisitLines(const TLineScope& scope, const std::function<bool(const TTimeLine&)>& visit) {
  TWorkTabView view(WorkTab);
  view.Select(scope);
  // WorkTab may not have looked at the table since lines were posted
  // through TimeTrx.
  WorkTab.Refresh();
  // One value, filled again for each line: its strings keep their room.
  TTimeLine line;
  for (WorkTab.First(); !WorkTab.Eof(); WorkTab.Next()) {
    line.RecordNumber = WorkTabRecordNumber->AsInteger();
    line.Employee = WorkTabEmployeeID->AsString();
    line.Start = WorkTabStartTime->AsString();
    line.Stop = WorkTabStopTime->AsString();
    line.ElapsedMs = ElapsedMsOfStored(WorkTabElapsed->AsLargeInt());
    if (!visit(line)) break;
  }
}

}  // namespace horvane
