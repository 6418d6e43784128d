// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/DocumentExport.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "data/DM.h"
#include "data/DocumentState.h"
#include "files/ReplaceFile.h"
#include "data/SameFile.h"
#include "engine/public/TextCodec.h"
#include "exchange/Csv.h"
#include "exchange/Json.h"
#include "settings/CurrentSettings.h"
#include "settings/FontText.h"

namespace horvane::exchange {
namespace {

// Collects small pieces into larger writes.
class TTextBuffer {
 public:
  explicit TTextBuffer(const TTextSink& sink) : sink_(sink) {}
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
  const TTextSink& sink_;
  std::string text_;
};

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

// Every line in record order, as the time table holds it now: the window
// may have left WorkTab on the report's index and filter, and lines posted
// through TimeTrx since it last looked.
void SelectAllLines(TDM& dm) {
  dm.WorkTab.SetIndexName("");
  dm.WorkTab.SetFiltered(false);
  dm.WorkTab.Refresh();
}

}  // namespace

std::string Shown(const std::string& stored) {
  return engine::Windows1252ToUtf8(stored);
}

long long DayFractionToMs(double dayFraction) {
  return std::llround(dayFraction * 86400000.0);
}

std::string HoursText(long long ms) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(ms) / 3600000.0);
  std::string hours = text;
  while (hours.back() == '0') hours.pop_back();
  if (hours.back() == '.') hours.pop_back();
  return hours;
}

bool ExportCsv(TDM& dm, const TTextSink& sink) {
  TTextBuffer text(sink);
  text.Add(CsvRecord(
      {"Record Number", "Employee ID", "Start Time", "Stop Time", "Elapsed", "Elapsed Hours"}));
  SelectAllLines(dm);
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

bool ExportJson(const TExportSource& source, const TTextSink& sink) {
  TDM& dm = source.Dm;
  TJsonWriter json;
  json.BeginObject();
  json.Key("pay_period_ending").String(IsoDateText(source.State.PayDate));
  json.Key("employees").BeginArray();
  for (const std::string& id : source.State.EmployeeList()) json.String(Shown(id));
  json.EndArray();
  json.Key("settings");
  WriteSettingsJson(source.Settings, json);
  json.Key("lines").BeginArray();
  SelectAllLines(dm);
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

bool Export(TExportFormat format, const TExportSource& source, const TTextSink& sink) {
  return format == TExportFormat::Csv ? ExportCsv(source.Dm, sink) : ExportJson(source, sink);
}

TExportFileResult ExportToFile(TExportFormat format, const TExportSource& source,
                               const std::string& path, const std::string& documentPath) {
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
    return TExportFileResult::Folder;
  if (WouldReplaceInput(path, documentPath)) return TExportFileResult::WouldReplaceDocument;
  const bool written = ReplaceFileContents(path, [&](TFileSink& file) {
    return Export(format, source,
                  [&file](std::string_view text) { return file(text.data(), text.size()); });
  });
  return written ? TExportFileResult::Written : TExportFileResult::NotWritten;
}

}  // namespace horvane::exchange
