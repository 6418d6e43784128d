// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// import: a document from CSV rows, keyed in as an operator would.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "data/DocumentValues.h"
#include "data/EmployeeId.h"
#include "data/SameFile.h"
#include "engine/public/Collation.h"
#include "engine/public/TextCodec.h"
#include "exchange/Csv.h"
#include "exchange/DocumentExport.h"
#include "settings/IniCodec.h"
#include "time/Elapsed.h"
#include "time/TimeUtils.h"

namespace horvane::cli {
namespace {

using exchange::CsvRow;
using exchange::TCsvReader;

struct TImportLine {
  std::string Employee;
  std::string Start;
  std::string Stop;
  double Elapsed = 0;
};

constexpr const char* kColumns[] = {"employee", "start", "stop"};

bool IsHeaderRow(const CsvRow& row) {
  const auto is = [&row](const char* a, const char* b, const char* c) {
    return engine::SameNameIgnoringCase(row[0], a) && engine::SameNameIgnoringCase(row[1], b) &&
           engine::SameNameIgnoringCase(row[2], c);
  };
  return is("employee", "start", "stop") || is("employee id", "start time", "stop time");
}

// The fields of a row of three in the table's Windows-1252; nothing when a
// character cannot be held, which goes to `err`.
std::optional<CsvRow> ToWindows1252(const CsvRow& row, const std::string& where,
                                    std::ostream& err) {
  CsvRow converted(row.size());
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (const auto refusal = engine::Utf8ToWindows1252(row[c], converted[c])) {
      err << where << ", column " << kColumns[c] << ": " << refusal->Message() << '\n';
      return std::nullopt;
    }
  }
  return converted;
}

enum class TRowKind { Line, Header, Refused };

// On the 24-hour clock the window's check reads a text without digits as
// midnight (an empty stop edit means midnight) and keeps an "AM" or "PM"
// it meets. In a file neither is a time: an empty field, ":" or "PM" is
// a mistake in the file, and a suffix makes a text no 24-hour time.
bool IsNo24HourTime(const std::string& text) {
  const bool digit = text.find_first_of("0123456789") != std::string::npos;
  return !digit || text.find("AM") != std::string::npos || text.find("PM") != std::string::npos;
}

// One row checked and normalised into `line`; a refusal goes to `err`,
// naming `where`.
TRowKind ReadLine(const CsvRow& raw, bool first, const std::string& where,
                  const TimeSettings& settings, TStoredLineChecker& checker, TImportLine& line,
                  std::ostream& err) {
  if (raw.size() != 3) {
    err << where << ": expected 3 fields (employee,start,stop), found " << raw.size() << '\n';
    return TRowKind::Refused;
  }
  const std::optional<CsvRow> row = ToWindows1252(raw, where, err);
  if (!row) return TRowKind::Refused;
  if (first && IsHeaderRow(*row)) return TRowKind::Header;
  // Trimmed as the employee box trims what is typed; the upper case is
  // the combo's, so that "josé" and "JOSÉ" are one employee.
  line.Employee = UpperCaseId(TrimEmployeeId((*row)[0]));
  if (const std::string problem = EmployeeIdProblem(line.Employee); !problem.empty()) {
    err << where << ", column employee: " << problem << '\n';
    return TRowKind::Refused;
  }
  std::string* const texts[] = {&line.Start, &line.Stop};
  for (std::size_t c = 1; c < 3; ++c) {
    std::string text = (*row)[c];
    TimeUtils utils(settings);
    if ((settings.Clock24 && IsNo24HourTime(text)) || !utils.NormalizeTimeText(text)) {
      err << where << ", column " << kColumns[c] << ": " << QuotedForMessage(raw[c], true)
          << " is not a valid time\n";
      return TRowKind::Refused;
    }
    *texts[c - 1] = text;
  }
  try {
    line.Elapsed = LineElapsed(line.Start, line.Stop, settings);
  } catch (const TimeParseError& error) {
    err << where << ": " << error.what() << '\n';
    return TRowKind::Refused;
  }
  // The document check's own rules have the last word, so that import
  // never writes a line that check would refuse.
  const std::vector<std::string> problems =
      checker.Problems({line.Employee, line.Start, line.Stop, ElapsedForStorage(line.Elapsed)});
  for (const std::string& problem : problems)
    err << where << ": " << exchange::Shown(problem) << '\n';
  return problems.empty() ? TRowKind::Line : TRowKind::Refused;
}

// The settings of a first start after the operator had set these toggles
// and the rounding: the default fonts and tool tips.
TCurrentSettings ImportSettings(const TimeSettings& time) {
  TCurrentSettings settings;
  settings.EntryUnits = time.EntryUnits;
  settings.ResultUnits = time.ResultUnits;
  settings.Clock24 = time.Clock24;
  settings.Rounding = time.Rounding;
  return settings;
}

}  // namespace

int RunImport(const TImportOptions& options, std::ostream& out, std::ostream& err) {
  if (WouldReplaceInput(options.OutPath, options.CsvPath)) {
    err << options.OutPath << ": the document would replace the CSV file it is made from\n";
    return kExitUsage;
  }
  std::ifstream in(options.CsvPath, std::ios::binary);
  if (!in) {
    err << options.CsvPath << ": the file cannot be read\n";
    return kExitUsage;
  }
  // Rows go into the table as they are read, so that the CSV never sits in
  // memory beside the table; nothing is written before the last row passed.
  TCliSession session(err);
  // The document carries them as the settings file a first start writes.
  session.Settings = ImportSettings(options.Time);
  session.Lines().WriteLines(SettingsToIniLines(session.Settings));
  session.State.PayDate = options.PayDate;
  TDM& dm = session.Dm;
  TCsvReader reader(in);
  TStoredLineChecker checker;
  std::size_t lines = 0;
  bool first = true;
  try {
    while (const std::optional<CsvRow> row = reader.Next()) {
      const std::string where = "line " + std::to_string(reader.RecordLine());
      TImportLine line;
      const TRowKind kind = ReadLine(*row, first, where, options.Time, checker, line, err);
      first = false;
      if (kind == TRowKind::Refused) return kExitRefused;
      if (kind == TRowKind::Header) continue;
      session.State.CurrentEmployee = line.Employee;
      session.State.AddEmployee(line.Employee);
      dm.TimeTrx.Append();
      dm.TimeTrxStartTime->SetAsString(line.Start);
      dm.TimeTrxStopTime->SetAsString(line.Stop);
      dm.TimeTrxElapsed->SetAsDateTime(ElapsedForStorage(line.Elapsed));
      dm.TimeTrx.Post();
      ++lines;
    }
  } catch (const std::runtime_error& error) {
    err << options.CsvPath << ": " << error.what() << '\n';
    return kExitRefused;
  }
  if (in.bad()) {
    err << options.CsvPath << ": the file cannot be read\n";
    return kExitUsage;
  }
  // A rate for nobody of the CSV is a mistyped ID far more often than a
  // rate kept for later.
  for (const auto& [employee, cents] : options.Pay.Rates()) {
    const std::vector<std::string>& list = session.State.EmployeeList();
    if (std::find(list.begin(), list.end(), employee) == list.end()) {
      err << "--rate " << exchange::Shown(employee) << ": no row of " << options.CsvPath
          << " has that employee\n";
      return kExitRefused;
    }
  }
  session.Pay = options.Pay;
  if (!SaveDocument(session.Context(), options.OutPath, TTimeCardsAfterSave::Release)) {
    return kExitUsage;
  }
  out << options.OutPath << ": " << lines << " lines, " << session.State.EmployeeList().size()
      << " employees\n";
  return kExitOk;
}

}  // namespace horvane::cli
