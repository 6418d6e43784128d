// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/CardStep.h"

#include <stdexcept>
#include <utility>

#include "data/CardEntry.h"

namespace horvane {
namespace {

using engine::TEngineTable;

// WorkTab over every line in record-number order, up to date with what
// TimeTrx posted: the order that lets a line be found by its number.
void ShowAllInRecordOrder(TDM& dm) {
  TEngineTable& work = dm.WorkTab;
  if (work.Filtered()) work.SetFiltered(false);
  if (!work.IndexName().empty() || work.IndexFieldNames() != "Record Number") {
    work.SetIndexFieldNames("Record Number");
  }
  work.Refresh();
}

// Puts WorkTab on the line numbered `number` by halving the range of
// positions: record numbers grow with the position in this order.
bool StandOnLine(TDM& dm, std::int32_t number) {
  TEngineTable& work = dm.WorkTab;
  std::int32_t low = 1;
  std::int32_t high = work.RecordCount();
  while (low <= high) {
    const std::int32_t middle = low + (high - low) / 2;
    work.SetRecNo(middle);
    const std::int32_t found = dm.WorkTabRecordNumber->AsInteger();
    if (found == number) return true;
    if (found < number) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return false;
}

// Appends through WorkTab with the lines' own record numbers and
// employees; the auto-increment and the current employee are put back
// however the appends end.
class TLineRestorer {
 public:
  explicit TLineRestorer(TDM& dm) : dm_(dm), currentEmployee_(std::move(dm.CurrentEmployee)) {
    dm_.CurrentEmployee = nullptr;
    dm_.WorkTab.SetKeepAutoIncValues(true);
  }
  TLineRestorer(const TLineRestorer&) = delete;
  TLineRestorer& operator=(const TLineRestorer&) = delete;
  ~TLineRestorer() {
    dm_.WorkTab.SetKeepAutoIncValues(false);
    dm_.CurrentEmployee = std::move(currentEmployee_);
  }

  void Put(const TTimeLine& line) {
    TEngineTable& work = dm_.WorkTab;
    work.Append();
    try {
      dm_.WorkTabRecordNumber->SetAsInteger(line.RecordNumber);
      dm_.WorkTabEmployeeID->SetAsString(line.Employee);
      dm_.WorkTabStartTime->SetAsString(line.Start);
      dm_.WorkTabStopTime->SetAsString(line.Stop);
      dm_.WorkTabElapsed->SetAsDateTime(ElapsedDayFraction(line));
      work.Post();
    } catch (...) {
      work.Cancel();
      throw;
    }
  }

 private:
  TDM& dm_;
  std::function<std::string()> currentEmployee_;
};

void ShowMark(TDM& dm, TDocumentState& state, const TCardsMark& mark) {
  if (mark.CardShown) {
    ShowCard(dm, state, mark.Employee);
  } else {
    state.CurrentEmployee = mark.Employee;
    ShowLinesWithoutEmployee(dm);
  }
  state.CardTotal = mark.CardTotal;
  state.BatchTotal = mark.BatchTotal;
}

// Takes away the lines of `remove` (found by number), then puts in those
// of `put`. Every line to take away is found before any changes.
void ExchangeLines(TDM& dm, const TKeptLines& remove, const TKeptLines& put, bool renew) {
  FinishPendingEdit(dm);
  if (renew) {
    dm.CloseTimeTables();
    dm.OpenTimeTables();
  } else if (!remove.Empty()) {
    ShowAllInRecordOrder(dm);
    remove.ForEach([&dm](const TTimeLine& line) {
      if (!StandOnLine(dm, line.RecordNumber)) {
        throw std::runtime_error("Line " + std::to_string(line.RecordNumber) +
                                 " is no longer there; nothing was undone or redone.");
      }
    });
    remove.ForEach([&dm](const TTimeLine& line) {
      StandOnLine(dm, line.RecordNumber);
      dm.WorkTab.Delete();
    });
  }
  if (!put.Empty()) {
    ShowAllInRecordOrder(dm);
    TLineRestorer restorer(dm);
    put.ForEach([&restorer](const TTimeLine& line) { restorer.Put(line); });
  }
  // WorkTab's own changes tell nobody; the watchers of the table (the
  // recovery document, the caption) must see this one.
  dm.TrxTableChange(dm.WorkTab);
}

}  // namespace

namespace {

// What a string holds on the heap: nothing while its text fits inside it.
std::size_t HeapBytes(const std::string& text) {
  const auto* inside = reinterpret_cast<const char*>(&text);
  const bool local = text.data() >= inside && text.data() < inside + sizeof text;
  return local ? 0 : text.capacity() + 1;
}

}  // namespace

std::size_t TCardStep::Bytes() const {
  std::size_t bytes = sizeof(TCardStep) + HeapBytes(Name) + Removed.HeapBytes() +
                      Added.HeapBytes() + HeapBytes(Before.Employee) + HeapBytes(After.Employee);
  for (const auto* list : {&EmployeesBefore, &EmployeesAfter}) {
    if (!*list) continue;
    bytes += (*list)->capacity() * sizeof(std::string);
    for (const std::string& id : **list) bytes += HeapBytes(id);
  }
  if (FileBefore) bytes += HeapBytes(FileBefore->Name) + HeapBytes(FileBefore->Path);
  return bytes;
}

TCardsMark MarkOf(const TDM& dm, const TDocumentState& state) {
  return {state.CurrentEmployee, dm.TimeTrx.Filter() != kNoEmployeeFilter, state.CardTotal,
          state.BatchTotal};
}

TTimeLine CurrentLine(TDM& dm) {
  TTimeLine line;
  line.RecordNumber = dm.TimeTrxRecordNumber->AsInteger();
  line.Employee = dm.TimeTrxEmployeeID->AsString();
  line.Start = dm.TimeTrxStartTime->AsString();
  line.Stop = dm.TimeTrxStopTime->AsString();
  line.ElapsedMs = ElapsedMsOfStored(dm.TimeTrxElapsed->AsLargeInt());
  return line;
}

void KeepAllLines(TDM& dm, TKeptLines& kept) {
  dm.VisitLines(TLineScope::All(), [&kept](const TTimeLine& line) {
    kept.Add(line);
    return true;
  });
  kept.Shrink();
}

TCardStep PostLineStep(TDM& dm, TDocumentState& state, const std::string& startText,
                       const std::string& stopText, const TimeSettings& settings,
                       bool editCurrent) {
  TCardStep step;
  step.Name = editCurrent ? "Edit Line" : "Post Line";
  step.Before = MarkOf(dm, state);
  if (editCurrent) step.Removed.Add(CurrentLine(dm));
  PostTimeLine(dm, state, startText, stopText, settings, editCurrent);
  step.Added.Add(CurrentLine(dm));
  step.After = MarkOf(dm, state);
  step.Removed.Shrink();
  step.Added.Shrink();
  return step;
}

TCardStep DeleteLinesStep(TDM& dm, TDocumentState& state,
                          std::vector<engine::TBookmark>& bookmarks) {
  TCardStep step;
  step.Before = MarkOf(dm, state);
  TEngineTable& trx = dm.TimeTrx;
  for (const engine::TBookmark& bookmark : bookmarks) {
    trx.GotoBookmark(bookmark);
    step.Removed.Add(CurrentLine(dm));
  }
  step.Removed.Shrink();
  step.Name = step.Removed.Count() == 1
                  ? std::string("Delete Line")
                  : "Delete " + std::to_string(step.Removed.Count()) + " Lines";
  DeleteLines(dm, state, bookmarks);
  step.After = MarkOf(dm, state);
  return step;
}

TCardStep BeginRenewStep(TDM& dm, const TDocumentState& state, std::string name,
                         bool keepsEmployeeList) {
  TCardStep step;
  step.Name = std::move(name);
  step.RenewsTable = true;
  step.Before = MarkOf(dm, state);
  KeepAllLines(dm, step.Removed);
  if (keepsEmployeeList) step.EmployeesBefore = state.EmployeeList();
  return step;
}

void FinishRenewStep(TCardStep& step, const TDM& dm, const TDocumentState& state,
                     std::optional<TDocumentState::TFileMark> fileBefore) {
  step.FileBefore = std::move(fileBefore);
  step.After = MarkOf(dm, state);
  if (step.EmployeesBefore) step.EmployeesAfter = state.EmployeeList();
}

bool UndoCardStep(TDM& dm, TDocumentState& state, const TCardStep& step, bool modified) {
  ExchangeLines(dm, step.Added, step.Removed, false);
  if (step.EmployeesBefore) state.SetEmployeeList(*step.EmployeesBefore);
  ShowMark(dm, state, step.Before);
  // A file saved since is the one the cards go to now: they are not what
  // it holds. The lock and the file's stamp stayed with the state while
  // nothing was saved.
  const bool fileBack = step.FileBefore && state.DocumentPath.empty() &&
                        (!state.Lock.Held() || state.Lock.DocumentPath() == step.FileBefore->Path);
  if (fileBack) {
    state.DocumentName = step.FileBefore->Name;
    state.DocumentPath = step.FileBefore->Path;
  }
  const bool settled = fileBack && step.FileBefore->Saved;
  dm.Modified = modified && !settled;
  return settled;
}

bool RedoCardStep(TDM& dm, TDocumentState& state, const TCardStep& step, bool modified) {
  ExchangeLines(dm, step.Removed, step.Added, step.RenewsTable);
  if (step.EmployeesAfter) state.SetEmployeeList(*step.EmployeesAfter);
  ShowMark(dm, state, step.After);
  if (step.FileBefore && state.DocumentPath == step.FileBefore->Path) {
    // As New left them: a new pay period without a file. (One saved since
    // New keeps its file, which the clean state then speaks for.)
    state.DocumentName.clear();
    state.DocumentPath.clear();
    dm.Modified = false;
    return true;
  }
  dm.Modified = modified;
  return false;
}

}  // namespace horvane
