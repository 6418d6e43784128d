// import: a document from CSV rows, keyed in as an operator would.
#include <fstream>
#include <iterator>
#include <optional>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/Csv.h"
#include "data/EmployeeId.h"
#include "engine/Collation.h"
#include "engine/TextCodec.h"
#include "settings/IniCodec.h"
#include "time/Elapsed.h"
#include "time/TimeUtils.h"

namespace horvane::cli {
namespace {

struct TImportLine {
  std::string Employee;
  std::string Start;
  std::string Stop;
  double Elapsed = 0;
};

constexpr const char* kColumns[] = {"employee", "start", "stop"};

// Excel and Notepad start a UTF-8 file with a byte order mark; it is no
// part of the first field.
std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (text.substr(0, kMark.size()) == kMark) text.remove_prefix(kMark.size());
  return text;
}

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

// The lines of the rows, checked and normalised; nothing on the first
// refused row, whose problem goes to `err`.
std::optional<std::vector<TImportLine>> ReadLines(const std::vector<CsvRow>& rows,
                                                  const TimeSettings& settings, std::ostream& err) {
  std::vector<TImportLine> lines;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string where = "row " + std::to_string(i + 1);
    if (rows[i].size() != 3) {
      err << where << ": expected 3 fields (employee,start,stop), found " << rows[i].size() << '\n';
      return std::nullopt;
    }
    const std::optional<CsvRow> row = ToWindows1252(rows[i], where, err);
    if (!row) return std::nullopt;
    if (i == 0 && IsHeaderRow(*row)) continue;
    TImportLine line;
    // Trimmed as the employee box trims what is typed; the upper case is
    // the combo's, so that "josé" and "JOSÉ" are one employee.
    line.Employee = UpperCaseId(TrimEmployeeId((*row)[0]));
    if (const std::string problem = EmployeeIdProblem(line.Employee); !problem.empty()) {
      err << where << ", column employee: " << problem << '\n';
      return std::nullopt;
    }
    std::string* const texts[] = {&line.Start, &line.Stop};
    for (std::size_t c = 1; c < 3; ++c) {
      std::string text = (*row)[c];
      TimeUtils utils(settings);
      if (!utils.NormalizeTimeText(text)) {
        err << where << ", column " << kColumns[c] << ": '" << rows[i][c]
            << "' is not a valid time\n";
        return std::nullopt;
      }
      *texts[c - 1] = text;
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
    rows = ParseCsv(WithoutByteOrderMark(text));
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
