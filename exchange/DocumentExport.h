// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The document's lines as CSV or the whole document as JSON: the one
// writer behind `horvane-cli export` and the window's File > Export.
//
// Both take every line from the data module (TDM::VisitLines) in record
// order, whatever the window shows; text leaves as UTF-8. The text goes out
// in pieces of about 64 KB: an export of a million lines never holds its
// whole text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace horvane {
class TDM;
class TDocumentState;
struct TCurrentSettings;
class TPayData;
}  // namespace horvane

namespace horvane::exchange {

// Receives the export's text in pieces; false when a piece was not taken.
using TTextSink = std::function<bool(std::string_view)>;

enum class TExportFormat { Csv, Json };

// What an export reads: the lines, the pay date and employee list, and the
// settings in force for the document (the JSON lists them; the elapsed
// times are shown in their result units).
struct TExportSource {
  TDM& Dm;
  const TDocumentState& State;
  const TCurrentSettings& Settings;
  // The document's pay data; the JSON carries the pay summary when there
  // are any (and they could be read).
  const TPayData* Pay = nullptr;
};

// One record per line: "Record Number", "Employee ID", "Start Time",
// "Stop Time", "Elapsed" (as shown in the result units of the source's
// settings) and "Elapsed Hours" (decimal hours, up to six places).
bool ExportCsv(const TExportSource& source, const TTextSink& sink);

// {"pay_period_ending", "employees", "settings", "lines": [...]}, the
// elapsed time both exact in milliseconds and as shown. With pay data,
// "pay" (WriteBatchPayJson) comes before "lines".
bool ExportJson(const TExportSource& source, const TTextSink& sink);

bool Export(TExportFormat format, const TExportSource& source, const TTextSink& sink);

enum class TExportFileResult {
  Written,
  // The path names a folder.
  Folder,
  // The path names the very file given as the document's own.
  WouldReplaceDocument,
  // Writing, flushing or renaming failed; whatever was at the path is
  // unchanged.
  NotWritten,
};

// Writes the export to `path` by a temporary file and a rename, so a file
// already there stays whole until the new one is complete. `documentPath`
// (may be empty) is the document the export is read from, which it must
// never replace by any alias (WouldReplaceInput).
TExportFileResult ExportToFile(TExportFormat format, const TExportSource& source,
                               const std::string& path, const std::string& documentPath);

// Text read from a document as it is shown outside: UTF-8.
std::string Shown(const std::string& stored);

// Hours with up to six decimals and no trailing zeros: 8.5, 0.016667, 24.
std::string HoursText(long long ms);

}  // namespace horvane::exchange
