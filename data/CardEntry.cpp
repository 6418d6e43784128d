// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/CardEntry.h"

#include "time/Elapsed.h"

namespace horvane {

TimeSettings TimeSettingsOf(const TCurrentSettings& settings) {
  TimeSettings time;
  time.EntryUnits = settings.EntryUnits;
  time.ResultUnits = settings.ResultUnits;
  time.Clock24 = settings.Clock24;
  time.Rounding = settings.Rounding;
  return time;
}

void AddToTotals(TDocumentState& state, double d) {
  state.CardTotal += d;
  state.BatchTotal += d;
}

void RecalcCardTotal(TDM& dm, TDocumentState& state) {
  state.CardTotal = dm.SumElapsed(dm.TimeTrx.Filter());
}

void PostTimeLine(TDM& dm, TDocumentState& state, const std::string& startText,
                  const std::string& stopText, const TimeSettings& settings, bool editCurrent) {
  // Read both texts first: a start text that was never checked stops the
  // post here, with nothing changed.
  const double elapsed = LineElapsed(startText, stopText, settings);
  engine::TEngineTable& trx = dm.TimeTrx;
  if (editCurrent) {
    trx.Edit();
    AddToTotals(state, -dm.TimeTrxElapsed->AsDateTime());
  } else {
    trx.Append();
  }
  try {
    dm.TimeTrxStartTime->SetAsString(startText);
    dm.TimeTrxStopTime->SetAsString(stopText);
    dm.TimeTrxElapsed->SetAsDateTime(ElapsedForStorage(elapsed));
    trx.Post();
  } catch (...) {
    // The line stays as it was, and so do the totals.
    trx.Cancel();
    if (editCurrent) AddToTotals(state, dm.TimeTrxElapsed->AsDateTime());
    throw;
  }
  AddToTotals(state, elapsed);
}

void FinishPendingEdit(TDM& dm) {
  switch (dm.TimeTrx.State()) {
    case engine::dsEdit:
      dm.TimeTrx.Post();
      break;
    case engine::dsInsert:
      dm.TimeTrx.Cancel();
      break;
    default:
      break;
  }
}

namespace {

// Puts the filter in force on the grid's cursor and moves to its first
// line, evaluating it once. A filter already in force keeps its lines
// current (the cursor evaluates it again whenever the table changed), and
// a new text on a filtered cursor is evaluated as it is set; switching the
// filter on again would only evaluate it a second time, which at a million
// lines is most of what the window adds to a load.
void ShowFiltered(engine::TEngineTable& table, const std::string& text) {
  const bool changed = table.Filter() != text;
  if (changed) table.SetFilter(text);
  if (!table.Filtered()) {
    table.SetFiltered(true);
  } else if (!changed) {
    table.First();
  }
}

}  // namespace

void ShowCard(TDM& dm, TDocumentState& state, const std::string& employeeId) {
  state.CurrentEmployee = employeeId;
  ShowFiltered(dm.TimeTrx, EmployeeFilterText(employeeId));
  RecalcCardTotal(dm, state);
}

void ShowLinesWithoutEmployee(TDM& dm) {
  ShowFiltered(dm.TimeTrx, std::string(kNoEmployeeFilter));
}

void DeleteLines(TDM& dm, TDocumentState& state, std::vector<engine::TBookmark>& bookmarks) {
  engine::TEngineTable& trx = dm.TimeTrx;
  trx.DisableControls();
  try {
    for (engine::TBookmark& bookmark : bookmarks) {
      trx.GotoBookmark(bookmark);
      trx.FreeBookmark(bookmark);
      const double elapsed = dm.TimeTrxElapsed->AsDateTime();
      trx.Delete();
      AddToTotals(state, -elapsed);
    }
  } catch (...) {
    trx.EnableControls();
    throw;
  }
  trx.EnableControls();
  bookmarks.clear();
}

TLineCounts CountLines(TDM& dm) {
  TLineCounts counts;
  engine::TEngineTable& work = dm.WorkTab;
  work.SetFiltered(false);
  work.VisitRecords([&counts](const std::uint8_t*) { ++counts.All; });
  std::int64_t withoutEmployee = 0;
  work.SetFilter(std::string(kNoEmployeeFilter));
  work.SetFiltered(true);
  work.VisitRecords([&withoutEmployee](const std::uint8_t*) { ++withoutEmployee; });
  counts.OnCards = counts.All - withoutEmployee;
  return counts;
}

std::string ClearQuestion(TDM& dm, const TDocumentState& state) {
  const TLineCounts counts = CountLines(dm);
  if (counts.All == 0) return {};
  // Scratch lines typed in calculator mode are what Clear is for; the
  // changes of a document that has a file are not.
  const bool unsavedDocument = dm.Modified && !state.DocumentPath.empty();
  if (counts.OnCards == 0 && !unsavedDocument) return {};
  std::string text = counts.All == 1 ? std::string("Clear discards the only line of this pay period")
                                     : "Clear discards all " + std::to_string(counts.All) +
                                           " lines of this pay period";
  if (counts.OnCards == 0) {
    text += ", with changes that have not been saved.";
  } else if (counts.All == 1) {
    text += ", on an employee's card.";
  } else if (counts.OnCards == counts.All) {
    text += ", all of them on employees' cards.";
  } else {
    text += ", " + std::to_string(counts.OnCards) + " of them on " +
            (counts.OnCards == 1 ? "an employee's card." : "employees' cards.");
  }
  return text + (counts.All == 1 ? "  Discard it?" : "  Discard them?");
}

bool ClearLines(TDM& dm, TDocumentState& state) {
  dm.CloseTimeTables();
  dm.OpenTimeTables();
  if (state.CardTotal > 0.0001) {
    state.CardTotal = 0;
    return false;
  }
  return true;
}

TLineTexts CurrentLineTexts(TDM& dm) {
  return {dm.TimeTrxStartTime->AsString(), dm.TimeTrxStopTime->AsString(),
          dm.TimeTrxElapsed->DisplayText()};
}

}  // namespace horvane
