// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Cli.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>

#include "cli/CliCommands.h"
#include "data/DocumentState.h"
#include "engine/public/TextCodec.h"

#ifndef HORVANE_VERSION
#define HORVANE_VERSION "0.0.0"
#endif

namespace horvane::cli {
namespace {

class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments of one command: positional words and "--name value" options
// (also "--name=value"); flags take no value.
struct TArguments {
  std::vector<std::string> Words;
  std::map<std::string, std::string> Options;
  std::map<std::string, bool> Flags;
};

TArguments SplitArguments(const std::vector<std::string>& args, std::size_t first,
                          const std::vector<std::string>& valueOptions,
                          const std::vector<std::string>& flags) {
  TArguments parsed;
  const auto known = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  for (std::size_t i = first; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') {
      parsed.Words.push_back(arg);
      continue;
    }
    std::optional<std::string> value;
    if (const auto equals = arg.find('='); equals != std::string::npos && arg.rfind("--", 0) == 0) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    }
    if (known(flags, arg) && !value) {
      parsed.Flags[arg] = true;
    } else if (known(valueOptions, arg)) {
      if (!value) {
        if (i + 1 >= args.size()) throw TUsageError("option " + arg + " needs a value");
        value = args[++i];
      }
      if (parsed.Options.count(arg)) throw TUsageError("option " + arg + " given twice");
      parsed.Options[arg] = *value;
    } else {
      throw TUsageError("unknown option " + arg);
    }
  }
  return parsed;
}

std::string OneFile(const TArguments& arguments, const char* what) {
  if (arguments.Words.size() != 1) {
    throw TUsageError(std::string("expected exactly one ") + what);
  }
  return arguments.Words[0];
}

std::string OptionOr(const TArguments& arguments, const std::string& name,
                     const std::string& fallback) {
  const auto found = arguments.Options.find(name);
  return found == arguments.Options.end() ? fallback : found->second;
}

// Exactly YYYY-MM-DD, a real date.
std::optional<std::chrono::year_month_day> ParseIsoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const std::chrono::year_month_day date{
      std::chrono::year{std::stoi(text.substr(0, 4))},
      std::chrono::month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
      std::chrono::day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
  if (!date.ok()) return std::nullopt;
  return date;
}

bool UnitsOption(const TArguments& arguments, const std::string& name) {
  const std::string value = OptionOr(arguments, name, "min");
  if (value == "min") return true;
  if (value == "100ths") return false;
  throw TUsageError(name + " must be min or 100ths");
}

int Import(const TArguments& arguments, std::ostream& out, std::ostream& err) {
  TImportOptions options;
  options.CsvPath = OneFile(arguments, "CSV file");
  options.OutPath = OptionOr(arguments, "-o", "");
  if (options.OutPath.empty()) throw TUsageError("import needs -o OUT.hvn");
  options.PayDate = TDocumentState::Yesterday();
  if (const auto payDate = arguments.Options.find("--pay-date");
      payDate != arguments.Options.end()) {
    const auto date = ParseIsoDate(payDate->second);
    if (!date) throw TUsageError("--pay-date must be a date written YYYY-MM-DD");
    options.PayDate = *date;
  }
  const std::string clock = OptionOr(arguments, "--clock", "12");
  if (clock != "12" && clock != "24") throw TUsageError("--clock must be 12 or 24");
  options.Time.Clock24 = clock == "24";
  options.Time.EntryUnits = UnitsOption(arguments, "--entry-units");
  options.Time.ResultUnits = UnitsOption(arguments, "--result-units");
  const std::string rounding = OptionOr(arguments, "--rounding", "0");
  if (rounding.size() != 1 || rounding[0] < '0' || rounding[0] > '8') {
    throw TUsageError("--rounding must be a number from 0 to 8");
  }
  options.Time.Rounding = rounding[0] - '0';
  // The pay period date edit refuses dates before the year 2000.
  if (options.PayDate < std::chrono::year_month_day{std::chrono::year{2000}, std::chrono::month{1},
                                                    std::chrono::day{1}}) {
    err << "the pay period ending date must not be before 2000-01-01\n";
    return kExitRefused;
  }
  return RunImport(options, out, err);
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::string& command = args[0];
  if (command == "info") {
    const TArguments arguments = SplitArguments(args, 1, {}, {"--json"});
    return RunInfo(OneFile(arguments, "document"), arguments.Flags.count("--json") > 0, out, err);
  }
  if (command == "export") {
    const TArguments arguments = SplitArguments(args, 1, {"--format", "-o"}, {});
    return RunExport(OneFile(arguments, "document"), OptionOr(arguments, "--format", "csv"),
                     OptionOr(arguments, "-o", ""), out, err);
  }
  if (command == "check") {
    const TArguments arguments = SplitArguments(args, 1, {}, {});
    return RunCheck(OneFile(arguments, "document"), out, err);
  }
  if (command == "import") {
    return Import(
        SplitArguments(
            args, 1,
            {"-o", "--pay-date", "--clock", "--entry-units", "--result-units", "--rounding"}, {}),
        out, err);
  }
  if (command == "report") {
    const TArguments arguments = SplitArguments(args, 1, {"-o", "--employee", "--title"},
                                                {"--separate-pages", "--no-shading"});
    TReportOptions options;
    options.File = OneFile(arguments, "document");
    options.OutPath = OptionOr(arguments, "-o", "");
    if (options.OutPath.empty()) throw TUsageError("report needs -o OUT.pdf");
    if (const auto employee = arguments.Options.find("--employee");
        employee != arguments.Options.end()) {
      options.Employee = employee->second;
    }
    options.Title = OptionOr(arguments, "--title", options.Title);
    options.SeparatePages = arguments.Flags.count("--separate-pages") > 0;
    options.NoShading = arguments.Flags.count("--no-shading") > 0;
    return RunReport(options, out, err);
  }
  throw TUsageError("unknown command '" + command + "'");
}

}  // namespace

std::string UsageText() {
  return "Usage: horvane-cli COMMAND [ARGUMENTS]\n"
         "Inspect, check, export and import Horvane documents (*.hvn).\n"
         "\n"
         "Commands:\n"
         "  info FILE [--json]\n"
         "      Pay period ending date, line count, each employee's lines and total,\n"
         "      and the batch total, in the document's result units.\n"
         "  export FILE [--format csv|json] [-o OUT]\n"
         "      Every time line as CSV (the default) or the whole document as JSON,\n"
         "      to OUT or to standard output. \"Elapsed Hours\" is decimal hours.\n"
         "  check FILE\n"
         "      Checks the document and the time cards inside it; lists every problem.\n"
         "  import CSV -o OUT.hvn [--pay-date YYYY-MM-DD] [--clock 12|24]\n"
         "         [--entry-units min|100ths] [--result-units min|100ths] [--rounding 0-8]\n"
         "      Makes a document from rows \"employee,start,stop\", entered in that order\n"
         "      under those settings. A first row \"employee,start,stop\" is a header.\n"
         "      The CSV is UTF-8; characters Windows-1252 lacks are refused. IDs are\n"
         "      trimmed and upper-cased, and may have at most 25 characters. On the\n"
         "      24-hour clock a time needs digits and takes no AM or PM.\n"
         "      Defaults: yesterday's date, 12-hour clock, minutes, no rounding.\n"
         "  report FILE -o OUT.pdf [--employee ID] [--separate-pages] [--no-shading]\n"
         "         [--title TEXT]\n"
         "      The time card report as the program prints it, as a PDF (US Letter):\n"
         "      every employee, or one; each employee on a page of its own; without\n"
         "      shaded lines; with a title other than \"Horvane\". The document's own\n"
         "      settings decide the units, the rounding note and calculator mode.\n"
         "      Needs no display.\n"
         "\n"
         "Options:\n"
         "  --help       show this text\n"
         "  --version    show the version\n"
         "\n"
         "No -o replaces the command's own input, by any path or link to it.\n"
         "Text is read and written as UTF-8. The user's settings file is never read\n"
         "or written.\n"
         "Exit status: 0 success, 1 input refused or problems found,\n"
         "2 bad usage or a file that cannot be read or written.\n";
}

int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << UsageText();
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << UsageText();
    return kExitOk;
  }
  if (args[0] == "--version") {
    out << "horvane-cli " << HORVANE_VERSION << '\n';
    return kExitOk;
  }
  try {
    return Dispatch(args, out, err);
  } catch (const TUsageError& error) {
    err << "horvane-cli: " << error.what() << "\nTry 'horvane-cli --help'.\n";
    return kExitUsage;
  } catch (const std::exception& error) {
    // The engine's messages carry names and IDs in the document's text.
    err << "horvane-cli: " << engine::Windows1252ToUtf8(error.what()) << '\n';
    return kExitUsage;
  }
}

}  // namespace horvane::cli
