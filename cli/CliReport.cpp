// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// info, export and check.
#include <iomanip>
#include <map>
#include <sstream>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/CliText.h"
#include "data/DocumentReader.h"
#include "data/PaySummary.h"
#include "data/TableImageIo.h"
#include "engine/public/TextCodec.h"
#include "exchange/DocumentExport.h"
#include "exchange/Json.h"
#include "exchange/PayExport.h"
#include "time/DurationFormat.h"
#include "time/TimeOfDayMs.h"

namespace horvane::cli {
namespace {

using exchange::Shown;
using exchange::TJsonWriter;

struct TEmployeeTotal {
  std::string Id;
  std::int32_t Lines = 0;
  std::int64_t TotalMs = 0;
};

struct TDocumentTotals {
  std::int32_t LineCount = 0;
  std::vector<TEmployeeTotal> Employees;
  std::int64_t BatchTotalMs = 0;
};

// The employees of the list and every ID the lines carry ("" for lines
// without an employee, only when there are such lines), in byte order of
// the stored IDs. A line counts for the employee whose ID is exactly its
// own, as the program's employee filter selects it; the totals add each
// line's milliseconds as the program's sums do.
TDocumentTotals ComputeTotals(TCliSession& session) {
  TDocumentTotals totals;
  std::map<std::string, TEmployeeTotal> byId;
  for (const std::string& id : session.State.EmployeeList()) byId[id].Id = id;
  session.Dm.VisitLines(TLineScope::All(), [&](const TTimeLine& line) {
    TEmployeeTotal& total = byId[line.Employee];
    total.Id = line.Employee;
    ++total.Lines;
    total.TotalMs += line.ElapsedMs;
    ++totals.LineCount;
    totals.BatchTotalMs += line.ElapsedMs;
    return true;
  });
  for (auto& [id, total] : byId) totals.Employees.push_back(std::move(total));
  return totals;
}

// Hands the export to `outPath`, or to `out` when the path is empty, a
// piece at a time: an export never holds its whole text.
int Deliver(exchange::TExportFormat format, const exchange::TExportSource& source,
            const std::string& inPath, const std::string& outPath, std::ostream& out,
            std::ostream& err) {
  if (outPath.empty()) {
    const exchange::TTextSink sink = [&out](std::string_view text) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      return static_cast<bool>(out);
    };
    return exchange::Export(format, source, sink) ? kExitOk : kExitUsage;
  }
  switch (exchange::ExportToFile(format, source, outPath, inPath)) {
    case exchange::TExportFileResult::Written:
      return kExitOk;
    case exchange::TExportFileResult::Folder:
      err << outPath << ": is a folder\n";
      return kExitUsage;
    case exchange::TExportFileResult::WouldReplaceDocument:
      err << outPath << ": the export would replace the document it is read from\n";
      return kExitUsage;
    case exchange::TExportFileResult::NotWritten:
      break;
  }
  err << outPath << ": cannot be written\n";
  return kExitUsage;
}

}  // namespace

int RunInfo(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
  TCliSession session(err);
  if (const int loaded = LoadForReading(session, file, err); loaded != kExitOk) return loaded;
  const TDocumentTotals totals = ComputeTotals(session);
  if (json) {
    // Each card of the employee list gets its pay figures, when the
    // document has pay data that could be read.
    std::map<std::string, TCardPay> pay;
    if (!session.Pay.Empty() && !session.Pay.UnreadableBytes()) {
      for (TCardPay& card :
           ComputePaySummary(session.Dm, session.State.EmployeeList(), session.Pay).Cards) {
        pay.emplace(card.Employee, std::move(card));
      }
    }
    TJsonWriter writer;
    writer.BeginObject();
    writer.Key("pay_period_ending").String(IsoDateText(session.State.PayDate));
    writer.Key("line_count").Int(totals.LineCount);
    writer.Key("employees").BeginArray();
    for (const TEmployeeTotal& employee : totals.Employees) {
      writer.BeginObject();
      writer.Key("employee").String(Shown(employee.Id));
      writer.Key("lines").Int(employee.Lines);
      writer.Key("total_ms").Int(employee.TotalMs);
      writer.Key("total").String(DurationText(employee.TotalMs, session.Settings));
      if (const auto card = pay.find(employee.Id); card != pay.end()) {
        writer.Key("pay").BeginObject();
        exchange::WriteCardPayMembers(card->second, writer);
        writer.EndObject();
      }
      writer.EndObject();
    }
    writer.EndArray();
    writer.Key("batch_total_ms").Int(totals.BatchTotalMs);
    writer.Key("batch_total").String(DurationText(totals.BatchTotalMs, session.Settings));
    writer.EndObject();
    out << writer.Text() << '\n';
    return kExitOk;
  }
  out << "Pay period ending: " << IsoDateText(session.State.PayDate) << '\n';
  out << "Lines: " << totals.LineCount << '\n';
  out << std::left << std::setw(27) << "Employee" << std::right << std::setw(8) << "Lines"
      << std::setw(12) << "Total" << '\n';
  for (const TEmployeeTotal& employee : totals.Employees) {
    out << PaddedColumn(employee.Id.empty() ? "(no employee)" : Shown(employee.Id), 27)
        << std::setw(8) << employee.Lines << std::setw(12)
        << DurationText(employee.TotalMs, session.Settings) << '\n';
  }
  out << "Batch total: " << DurationText(totals.BatchTotalMs, session.Settings) << '\n';
  return kExitOk;
}

int RunExport(const std::string& file, const std::string& format, const std::string& outPath,
              std::ostream& out, std::ostream& err) {
  if (format != "csv" && format != "json") {
    err << "unknown export format '" << format << "' (csv or json)\n";
    return kExitUsage;
  }
  TCliSession session(err);
  if (const int loaded = LoadForReading(session, file, err); loaded != kExitOk) return loaded;
  return Deliver(format == "csv" ? exchange::TExportFormat::Csv : exchange::TExportFormat::Json,
                 {session.Dm, session.State, session.Settings, &session.Pay}, file, outPath, out,
                 err);
}

int RunCheck(const std::string& file, std::ostream& out, std::ostream& err) {
  // No session: the check reads under table names of its own and needs no
  // time table.
  if (const std::string problem = DocumentFileProblem(file); !problem.empty()) {
    err << file << ": the file cannot be read: " << problem << '\n';
    return kExitUsage;
  }
  TDocumentReader reader;
  const bool sound = reader.Read(file);
  if (sound && reader.Notices().empty()) {
    out << file << ": no problems found\n";
    return kExitOk;
  }
  if (!reader.FileReadable()) {
    err << file << ": the file cannot be read\n";
    return kExitUsage;
  }
  for (const std::string& problem : reader.Problems())
    out << file << ": " << Shown(problem) << '\n';
  for (const std::string& notice : reader.Notices()) out << file << ": " << Shown(notice) << '\n';
  return kExitRefused;
}

}  // namespace horvane::cli
