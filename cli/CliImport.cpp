// import: a document from CSV rows, keyed in as an operator would.
#include <fstream>
#include <iterator>
#include <optional>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/Csv.h"
#include "settings/IniCodec.h"
#include "time/Elapsed.h"
#include "time/TimeUtils.h"

namespace horvane::cli {
namespace {

constexpr std::size_t kMaxEmployeeIdLength = 25;

struct TImportLine {
  std::string Employee;
  std::string Start;
  std::string Stop;
  double Elapsed = 0;
};

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsHeaderRow(const CsvRow& row) {
  if (row.size() != 3) return false;
  const std::string a = Lower(row[0]), b = Lower(row[1]), c = Lower(row[2]);
  return (a == "employee" && b == "start" && c == "stop") ||
         (a == "employee id" && b == "start time" && c == "stop time");
}

// The lines of the rows, checked and normalised; nothing on the first
// refused row, whose problem goes to `err`.
std::optional<std::vector<TImportLine>> ReadLines(const std::vector<CsvRow>& rows,
                                                  const TimeSettings& settings, std::ostream& err) {
  std::vector<TImportLine> lines;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CsvRow& row = rows[i];
    if (i == 0 && IsHeaderRow(row)) continue;
    const std::string where = "row " + std::to_string(i + 1);
    if (row.size() != 3) {
      err << where << ": expected 3 fields (employee,start,stop), found " << row.size() << '\n';
      return std::nullopt;
    }
    TImportLine line;
    line.Employee = UpperCaseId(row[0]);
    if (line.Employee.size() > kMaxEmployeeIdLength) {
      err << where << ", column employee: the ID is longer than " << kMaxEmployeeIdLength
          << " characters\n";
      return std::nullopt;
    }
    const char* const columns[] = {"start", "stop"};
    std::string* const texts[] = {&line.Start, &line.Stop};
    for (int c = 0; c < 2; ++c) {
      std::string text = row[static_cast<std::size_t>(c) + 1];
      TimeUtils utils(settings);
      if (!utils.NormalizeTimeText(text)) {
        err << where << ", column " << columns[c] << ": '" << row[static_cast<std::size_t>(c) + 1]
            << "' is not a valid time\n";
        return std::nullopt;
      }
      *texts[c] = text;
    }
    try {
      line.Elapsed = LineElapsed(line.Start, line.Stop, settings);
    } catch (const TimeParseError& error) {
      err << where << ": " << error.what() << '\n';
      return std::nullopt;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The settings file a first start would write after the operator had set
// these toggles and the rounding: the default fonts and tool tips.
std::vector<std::string> ImportSettingsLines(const TimeSettings& time) {
  TCurrentSettings settings;
  settings.EntryUnits = time.EntryUnits;
  settings.ResultUnits = time.ResultUnits;
  settings.Clock24 = time.Clock24;
  settings.Rounding = time.Rounding;
  return SettingsToIniLines(settings);
}

}  // namespace

int RunImport(const TImportOptions& options, std::ostream& out, std::ostream& err) {
  std::ifstream in(options.CsvPath, std::ios::binary);
  if (!in) {
    err << options.CsvPath << ": the file cannot be read\n";
    return kExitUsage;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    err << options.CsvPath << ": the file cannot be read\n";
    return kExitUsage;
  }
  std::vector<CsvRow> rows;
  try {
    rows = ParseCsv(text);
  } catch (const std::exception& error) {
    err << options.CsvPath << ": " << error.what() << '\n';
    return kExitRefused;
  }
  const auto lines = ReadLines(rows, options.Time, err);
  if (!lines) return kExitRefused;

  TCliSession session(err);
  session.SettingsLines.WriteLines(ImportSettingsLines(options.Time));
  session.State.PayDate = options.PayDate;
  TDM& dm = session.Dm;
  for (const TImportLine& line : *lines) {
    session.State.CurrentEmployee = line.Employee;
    session.State.AddEmployee(line.Employee);
    dm.TimeTrx.Append();
    dm.TimeTrxStartTime->SetAsString(line.Start);
    dm.TimeTrxStopTime->SetAsString(line.Stop);
    dm.TimeTrxElapsed->SetAsDateTime(ElapsedForStorage(line.Elapsed));
    dm.TimeTrx.Post();
  }
  if (!SaveDocument(session.Context, options.OutPath)) return kExitUsage;
  out << options.OutPath << ": " << lines->size() << " lines, "
      << session.State.EmployeeList().size() << " employees\n";
  return kExitOk;
}

}  // namespace horvane::cli
