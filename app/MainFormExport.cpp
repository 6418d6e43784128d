// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// File > Export: the window asks where and shows what went wrong; the
// writing is the command-line tool's own (exchange/, print/ReportFile).
#include <QAction>
#include <QGuiApplication>

#include "app/ErrorDisplay.h"
#include "app/MainForm.h"
#include "data/DM.h"
#include "data/SameFile.h"
#include "exchange/DocumentExport.h"
#include "print/ReportFile.h"

namespace horvane::app {
namespace {

// The wait cursor for as long as an export of many lines runs.
class TWaitCursor {
 public:
  TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Writes the export of `kind` to `path`; false when nothing was written.
bool WriteExport(TSession& session, TExportKind kind, const std::string& path) {
  const TWaitCursor wait;
  if (kind == TExportKind::Pdf) {
    return print::WriteTimeCardReportFile(session.Dm, session.Settings, session.State.PayDate, {},
                                          path, &session.Pay, session.State.EmployeeList()) ==
           print::TReportFileResult::Written;
  }
  const exchange::TExportSource source{session.Dm, session.State, session.Settings};
  const auto format =
      kind == TExportKind::Csv ? exchange::TExportFormat::Csv : exchange::TExportFormat::Json;
  // The window reads from memory, not from a file, so no document path
  // needs guarding: the dialog has already asked before replacing one.
  return exchange::ExportToFile(format, source, path, std::string()) ==
         exchange::TExportFileResult::Written;
}

}  // namespace

void TMainForm::ExportClick(TExportKind kind) {
  const TFileDialogResult chosen =
      CurrentPrompt().AskSaveFile(MakeExportDialog(session_.State, kind));
  if (!chosen.confirmed) return;
  // The dialog asks before it replaces a file, but an operator who says yes
  // to the document's own name would lose the saved pay period.
  if (WouldReplaceInput(chosen.fileName, session_.State.DocumentPath)) {
    ShowSystemMessage(OpenDocumentExportMessage(chosen.fileName));
    return;
  }
  if (!WriteExport(session_, kind, chosen.fileName)) {
    ShowSystemMessage(ExportErrorMessage(chosen.fileName));
  }
}

}  // namespace horvane::app
