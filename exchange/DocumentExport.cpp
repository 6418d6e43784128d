// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/DocumentExport.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "data/DM.h"
#include "data/DocumentState.h"
#include "files/ReplaceFile.h"
#include "data/PaySummary.h"
#include "data/SameFile.h"
#include "engine/public/TextCodec.h"
#include "exchange/Csv.h"
#include "exchange/Json.h"
#include "exchange/PayExport.h"
#include "settings/CurrentSettings.h"
#include "settings/FontText.h"

namespace horvane::exchange {
namespace {

// Collects small pieces into larger writes.
class TTextBuffer {
 public:
  // The buffer keeps a reference to the sink, so the sink must outlive it.
  explicit TTextBuffer(const TTextSink& sink) : sink_(sink) {}
  // The sink is called only once the held text reaches kPiece (65,536) bytes; below that Add
  // answers true without calling it. Pieces of 100 bytes, for example, go out together on the
  // 656th Add, at 65,600 bytes.
  bool Add(std::string_view text) {
    text_ += text;
    return text_.size() < kPiece || Flush();
  }
  // The held text is cleared even when the sink refuses it, so a refused piece is dropped, not
  // retried.
  bool Flush() {
    const bool ok = sink_(text_);
    text_.clear();
    return ok;
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  const TTextSink& sink_;
  std::string text_;
};

// Fonts go out as UTF-8 text, the switches as booleans and Rounding as a number.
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

// Every line in record order, as the time table holds it now.
void VisitAllLines(TDM& dm, const std::function<bool(const TTimeLine&)>& visit) {
  dm.VisitLines(TLineScope::All(), visit);
}

}  // namespace

std::string Shown(const std::string& stored) {
  return engine::Windows1252ToUtf8(stored);
}

// The milliseconds are divided by 3,600,000 and printed to six places before the zeros are
// trimmed: 30,600,000 ms gives "8.500000", then "8.5".
std::string HoursText(long long ms) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(ms) / 3600000.0);
  std::string hours = text;
  while (hours.back() == '0') hours.pop_back();
  // With no decimals left the point goes too: 86,400,000 ms gives "24.", then "24".
  if (hours.back() == '.') hours.pop_back();
  return hours;
}

bool ExportCsv(const TExportSource& source, const TTextSink& sink) {
  TTextBuffer text(sink);
  // The header is far below kPiece, so this Add never reaches the sink and its answer can be
  // ignored.
  text.Add(CsvRecord(
      {"Record Number", "Employee ID", "Start Time", "Stop Time", "Elapsed", "Elapsed Hours"}));
  bool taken = true;
  // Once the sink refuses a piece, the visitor answers false and taken stays false.
  VisitAllLines(source.Dm, [&](const TTimeLine& line) {
    taken = text.Add(CsvRecord(
        {std::to_string(line.RecordNumber), Shown(line.Employee), Shown(line.Start),
         Shown(line.Stop), Shown(ElapsedText(line, source.Settings)), HoursText(line.ElapsedMs)}));
    return taken;
  });
  // The last Flush sends what is still held; the export fails if it or any earlier piece was
  // refused.
  return taken && text.Flush();
}

bool ExportJson(const TExportSource& source, const TTextSink& sink) {
  TJsonWriter json;
  json.BeginObject();
  json.Key("pay_period_ending").String(IsoDateText(source.State.PayDate));
  json.Key("employees").BeginArray();
  for (const std::string& id : source.State.EmployeeList()) json.String(Shown(id));
  json.EndArray();
  json.Key("settings");
  WriteSettingsJson(source.Settings, json);
  // Pay data that could not be read have no figures to show.
  if (source.Pay && !source.Pay->Empty() && !source.Pay->UnreadableBytes()) {
    json.Key("pay");
    WriteBatchPayJson(ComputePaySummary(source.Dm, source.State.EmployeeList(), *source.Pay), json);
  }
  json.Key("lines").BeginArray();
  bool taken = true;
  VisitAllLines(source.Dm, [&](const TTimeLine& line) {
    json.BeginObject();
    json.Key("record_number").Int(line.RecordNumber);
    json.Key("employee").String(Shown(line.Employee));
    json.Key("start").String(Shown(line.Start));
    json.Key("stop").String(Shown(line.Stop));
    json.Key("elapsed_ms").Int(line.ElapsedMs);
    json.Key("elapsed").String(Shown(ElapsedText(line, source.Settings)));
    json.EndObject();
    // Whole line objects go out once the text reaches 65,536 bytes; the writer keeps its comma
    // state, so the next object still starts with a comma.
    if (json.Text().size() >= 1 << 16) taken = sink(json.TakeText());
    return taken;
  });
  // After a refusal the arrays and object are left unclosed and nothing more is sent.
  if (!taken) return false;
  json.EndArray();
  json.EndObject();
  return sink(json.TakeText() + "\n");
}

bool Export(TExportFormat format, const TExportSource& source, const TTextSink& sink) {
  // Any format other than Csv is written as JSON.
  return format == TExportFormat::Csv ? ExportCsv(source, sink) : ExportJson(source, sink);
}

TExportFileResult ExportToFile(TExportFormat format, const TExportSource& source,
                               const std::string& path, const std::string& documentPath) {
  // stat follows symbolic links, so a link to a folder also counts as a folder; a path that does
  // not exist yet passes on.
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
    return TExportFileResult::Folder;
  if (WouldReplaceInput(path, documentPath)) return TExportFileResult::WouldReplaceDocument;
  // The lambda hands each text piece to the file as a pointer and a length. When the export
  // answers false, the temporary file is removed and the result is NotWritten.
  const bool written = ReplaceFileContents(path, [&](TFileSink& file) {
    return Export(format, source,
                  [&file](std::string_view text) { return file(text.data(), text.size()); });
  });
  return written ? TExportFileResult::Written : TExportFileResult::NotWritten;
}

}  // namespace horvane::exchange
