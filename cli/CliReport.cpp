// info, export and check.
#include <cstdio>
#include <iomanip>
#include <set>
#include <sstream>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/Csv.h"
#include "cli/Json.h"
#include "data/DocumentReader.h"
#include "data/ReplaceFile.h"
#include "engine/TextCodec.h"
#include "settings/FontText.h"
#include "settings/IniCodec.h"
#include "time/DurationFormat.h"

namespace horvane::cli {
namespace {

struct TEmployeeTotal {
  std::string Id;
  std::int32_t Lines = 0;
  double Total = 0;
};

struct TDocumentTotals {
  std::int32_t LineCount = 0;
  std::vector<TEmployeeTotal> Employees;
  double BatchTotal = 0;
};

// The employees of the list and every ID the lines carry ("" for lines
// without an employee, only when there are such lines), each summed through
// the program's own employee filter.
TDocumentTotals ComputeTotals(TCliSession& session) {
  TDM& dm = session.Dm;
  TDocumentTotals totals;
  std::set<std::string> ids(session.State.EmployeeList().begin(),
                            session.State.EmployeeList().end());
  dm.WorkTab.SetFiltered(false);
  for (dm.WorkTab.First(); !dm.WorkTab.Eof(); dm.WorkTab.Next()) {
    ids.insert(dm.StringField3->AsString());
    ++totals.LineCount;
  }
  for (const std::string& id : ids) {
    TEmployeeTotal total;
    total.Id = id;
    total.Total = dm.SumElapsed(EmployeeFilterText(id));
    total.Lines = dm.WorkTab.RecordCount();
    totals.Employees.push_back(total);
  }
  totals.BatchTotal = dm.SumAllElapsed();
  return totals;
}

// Text read from a document, as it is shown anywhere outside: UTF-8.
std::string Shown(const std::string& stored) {
  return engine::Windows1252ToUtf8(stored);
}

// `text` (UTF-8) followed by blanks up to `width` characters: one column
// of the info table whatever the bytes of its characters.
std::string PaddedColumn(const std::string& text, std::size_t width) {
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return text + std::string(width > characters ? width - characters : 0, ' ');
}

std::string DurationText(double d) {
  return FormatDuration(d, !CurrentSettings().ResultUnits);
}

// Hours with up to six decimals and no trailing zeros: 8.5, 0.016667, 24.
std::string HoursText(long long ms) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(ms) / 3600000.0);
  std::string hours = text;
  while (hours.back() == '0') hours.pop_back();
  if (hours.back() == '.') hours.pop_back();
  return hours;
}

bool LoadForReading(TCliSession& session, const std::string& file, std::ostream& err) {
  if (session.Load(file)) return true;
  err << file << ": not read\n";
  return false;
}

// Writes `text` to `outPath`, or to `out` when the path is empty.
int Deliver(const std::string& text, const std::string& outPath, std::ostream& out,
            std::ostream& err) {
  if (outPath.empty()) {
    out << text;
    return kExitOk;
  }
  const bool written = ReplaceFileContents(
      outPath, [&text](TFileSink& sink) { return sink(text.data(), text.size()); });
  if (written) return kExitOk;
  err << outPath << ": cannot be written\n";
  return kExitUsage;
}

std::string ExportCsv(TCliSession& session) {
  TDM& dm = session.Dm;
  std::string text = CsvRecord(
      {"Record Number", "Employee ID", "Start Time", "Stop Time", "Elapsed", "Elapsed Hours"});
  dm.WorkTab.SetFiltered(false);
  for (dm.WorkTab.First(); !dm.WorkTab.Eof(); dm.WorkTab.Next()) {
    text += CsvRecord({std::to_string(dm.AutoIncField1->AsInteger()),
                       Shown(dm.StringField3->AsString()), Shown(dm.StringField1->AsString()),
                       Shown(dm.StringField2->AsString()), Shown(dm.TimeField1->DisplayText()),
                       HoursText(DayFractionToMs(dm.TimeField1->AsDateTime()))});
  }
  return text;
}

void WriteSettingsJson(const TCurrentSettings& settings, TJsonWriter& json) {
  json.BeginObject();
  json.Key("PrinterFont").String(Shown(FontToText(settings.PrinterFont)));
  json.Key("CaptionFont").String(Shown(FontToText(settings.CaptionFont)));
  json.Key("FieldFont").String(Shown(FontToText(settings.FieldFont)));
  json.Key("EntryUnits").Bool(settings.EntryUnits);
  json.Key("ResultUnits").Bool(settings.ResultUnits);
  json.Key("CalculatorMode").Bool(settings.CalculatorMode);
  json.Key("Clock24").Bool(settings.Clock24);
  json.Key("ToolTips").Bool(settings.ToolTips);
  json.Key("Rounding").Int(settings.Rounding);
  json.EndObject();
}

std::string ExportJson(TCliSession& session) {
  TDM& dm = session.Dm;
  TJsonWriter json;
  json.BeginObject();
  json.Key("pay_period_ending").String(IsoDateText(session.State.PayDate));
  json.Key("employees").BeginArray();
  for (const std::string& id : session.State.EmployeeList()) json.String(Shown(id));
  json.EndArray();
  json.Key("settings");
  WriteSettingsJson(session.Settings(), json);
  json.Key("lines").BeginArray();
  dm.WorkTab.SetFiltered(false);
  for (dm.WorkTab.First(); !dm.WorkTab.Eof(); dm.WorkTab.Next()) {
    json.BeginObject();
    json.Key("record_number").Int(dm.AutoIncField1->AsInteger());
    json.Key("employee").String(Shown(dm.StringField3->AsString()));
    json.Key("start").String(Shown(dm.StringField1->AsString()));
    json.Key("stop").String(Shown(dm.StringField2->AsString()));
    json.Key("elapsed_ms").Int(DayFractionToMs(dm.TimeField1->AsDateTime()));
    json.Key("elapsed").String(Shown(dm.TimeField1->DisplayText()));
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Text() + "\n";
}

}  // namespace

int RunInfo(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
  TCliSession session(err);
  if (!LoadForReading(session, file, err)) return kExitUsage;
  const TDocumentTotals totals = ComputeTotals(session);
  if (json) {
    TJsonWriter writer;
    writer.BeginObject();
    writer.Key("pay_period_ending").String(IsoDateText(session.State.PayDate));
    writer.Key("line_count").Int(totals.LineCount);
    writer.Key("employees").BeginArray();
    for (const TEmployeeTotal& employee : totals.Employees) {
      writer.BeginObject();
      writer.Key("employee").String(Shown(employee.Id));
      writer.Key("lines").Int(employee.Lines);
      writer.Key("total_ms").Int(DayFractionToMs(employee.Total));
      writer.Key("total").String(DurationText(employee.Total));
      writer.EndObject();
    }
    writer.EndArray();
    writer.Key("batch_total_ms").Int(DayFractionToMs(totals.BatchTotal));
    writer.Key("batch_total").String(DurationText(totals.BatchTotal));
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
        << std::setw(8) << employee.Lines << std::setw(12) << DurationText(employee.Total) << '\n';
  }
  out << "Batch total: " << DurationText(totals.BatchTotal) << '\n';
  return kExitOk;
}

int RunExport(const std::string& file, const std::string& format, const std::string& outPath,
              std::ostream& out, std::ostream& err) {
  if (format != "csv" && format != "json") {
    err << "unknown export format '" << format << "' (csv or json)\n";
    return kExitUsage;
  }
  TCliSession session(err);
  if (!LoadForReading(session, file, err)) return kExitUsage;
  const std::string text = format == "csv" ? ExportCsv(session) : ExportJson(session);
  return Deliver(text, outPath, out, err);
}

int RunCheck(const std::string& file, std::ostream& out, std::ostream& err) {
  // No session: the check reads under table names of its own and needs no
  // time table.
  TDocumentReader reader;
  if (reader.Read(file)) {
    out << file << ": no problems found\n";
    return kExitOk;
  }
  if (!reader.FileReadable()) {
    err << file << ": the file cannot be read\n";
    return kExitUsage;
  }
  for (const std::string& problem : reader.Problems())
    out << file << ": " << Shown(problem) << '\n';
  return kExitRefused;
}

}  // namespace horvane::cli
