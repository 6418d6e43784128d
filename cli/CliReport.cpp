// info, export and check.
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <iomanip>
#include <set>
#include <sstream>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/Csv.h"
#include "cli/Json.h"
#include "data/DocumentReader.h"
#include "data/ReplaceFile.h"
#include "data/TableImageIo.h"
#include "engine/TextCodec.h"
#include "settings/FontText.h"
#include "settings/IniCodec.h"
#include "time/DurationFormat.h"
#include "time/TimeOfDayMs.h"

namespace horvane::cli {
namespace {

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
    total.TotalMs = dm.SumElapsedMs(EmployeeFilterText(id));
    total.Lines = dm.WorkTab.RecordCount();
    totals.Employees.push_back(total);
  }
  totals.BatchTotalMs = dm.SumAllElapsedMs();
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

// The text of an exact total in the result units in force.
std::string DurationText(std::int64_t ms) {
  return FormatDuration(static_cast<double>(ms) / kMillisecondsPerDay,
                        !CurrentSettings().ResultUnits);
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

// kExitOk once the document is loaded; kExitUsage for a file that cannot
// be read (missing, a pipe, a folder), kExitRefused for a damaged document.
int LoadForReading(TCliSession& session, const std::string& file, std::ostream& err) {
  if (const std::string problem = DocumentFileProblem(file); !problem.empty()) {
    err << file << ": the file cannot be read: " << problem << '\n';
    return kExitUsage;
  }
  if (session.Load(file)) return kExitOk;
  err << file << ": not read; 'horvane-cli check' lists what is wrong\n";
  return kExitRefused;
}

// Receives the export's text in pieces; false when a piece was not taken.
using TTextSink = std::function<bool(std::string_view)>;

// Collects small pieces into larger writes.
class TTextBuffer {
 public:
  explicit TTextBuffer(TTextSink& sink) : sink_(sink) {}
  bool Add(std::string_view text) {
    text_ += text;
    return text_.size() < kPiece || Flush();
  }
  bool Flush() {
    const bool ok = sink_(text_);
    text_.clear();
    return ok;
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  TTextSink& sink_;
  std::string text_;
};

// Hands what `produce` writes to `outPath`, or to `out` when the path is
// empty, a piece at a time: an export never holds its whole text.
int Deliver(const std::function<bool(TTextSink&)>& produce, const std::string& inPath,
            const std::string& outPath, std::ostream& out, std::ostream& err) {
  if (outPath.empty()) {
    TTextSink sink = [&out](std::string_view text) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      return static_cast<bool>(out);
    };
    return produce(sink) ? kExitOk : kExitUsage;
  }
  struct stat input {}, output {};
  if (::stat(outPath.c_str(), &output) == 0) {
    if (S_ISDIR(output.st_mode)) {
      err << outPath << ": is a folder\n";
      return kExitUsage;
    }
    if (::stat(inPath.c_str(), &input) == 0 && input.st_dev == output.st_dev &&
        input.st_ino == output.st_ino) {
      err << outPath << ": the export would replace the document it is read from\n";
      return kExitUsage;
    }
  }
  const bool written = ReplaceFileContents(outPath, [&produce](TFileSink& file) {
    TTextSink sink = [&file](std::string_view text) { return file(text.data(), text.size()); };
    return produce(sink);
  });
  if (written) return kExitOk;
  err << outPath << ": cannot be written\n";
  return kExitUsage;
}

bool ExportCsv(TCliSession& session, TTextSink& sink) {
  TDM& dm = session.Dm;
  TTextBuffer text(sink);
  text.Add(CsvRecord(
      {"Record Number", "Employee ID", "Start Time", "Stop Time", "Elapsed", "Elapsed Hours"}));
  dm.WorkTab.SetFiltered(false);
  for (dm.WorkTab.First(); !dm.WorkTab.Eof(); dm.WorkTab.Next()) {
    const bool taken =
        text.Add(CsvRecord({std::to_string(dm.AutoIncField1->AsInteger()),
                            Shown(dm.StringField3->AsString()), Shown(dm.StringField1->AsString()),
                            Shown(dm.StringField2->AsString()), Shown(dm.TimeField1->DisplayText()),
                            HoursText(DayFractionToMs(dm.TimeField1->AsDateTime()))}));
    if (!taken) return false;
  }
  return text.Flush();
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

bool ExportJson(TCliSession& session, TTextSink& sink) {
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
    if (json.Text().size() >= 1 << 16 && !sink(json.TakeText())) return false;
  }
  json.EndArray();
  json.EndObject();
  return sink(json.TakeText() + "\n");
}

}  // namespace

int RunInfo(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
  TCliSession session(err);
  if (const int loaded = LoadForReading(session, file, err); loaded != kExitOk) return loaded;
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
      writer.Key("total_ms").Int(employee.TotalMs);
      writer.Key("total").String(DurationText(employee.TotalMs));
      writer.EndObject();
    }
    writer.EndArray();
    writer.Key("batch_total_ms").Int(totals.BatchTotalMs);
    writer.Key("batch_total").String(DurationText(totals.BatchTotalMs));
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
        << std::setw(8) << employee.Lines << std::setw(12) << DurationText(employee.TotalMs) << '\n';
  }
  out << "Batch total: " << DurationText(totals.BatchTotalMs) << '\n';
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
  return Deliver(
      [&](TTextSink& sink) {
        return format == "csv" ? ExportCsv(session, sink) : ExportJson(session, sink);
      },
      file, outPath, out, err);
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
