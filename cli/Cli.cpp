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
#include "data/EmployeeId.h"
#include "engine/public/TextCodec.h"

#ifndef HORVANE_VERSION
// Printed by --version when the build defines no HORVANE_VERSION of its own.
#define HORVANE_VERSION "0.0.0"
#endif

namespace horvane::cli {
namespace {

// Marks mistakes in the command line itself, as opposed to failures while a command runs. RunCli
// catches it before std::exception, adds the "Try 'horvane-cli --help'" hint and exits with
// kExitUsage.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments of one command: positional words and "--name value" options
// (also "--name=value"); flags take no value.
struct TArguments {
  // Positional arguments in the order given, with the command word excluded because splitting
  // starts after it.
  std::vector<std::string> Words;
  // One value per name; SplitArguments refuses a second value for the same name.
  std::map<std::string, std::string> Options;
  // Holds an entry only for each flag that was given; its value is always true.
  std::map<std::string, bool> Flags;
  // Options that may be given more than once, each value in order.
  std::map<std::string, std::vector<std::string>> Repeated;
};

// Classifies each argument from index `first` onward, checking the flag list first, then the
// repeatable list, then the value options. Anything shorter than two characters or not starting
// with '-' is a word, so "-" and "" are words, while "-5" is read as an option and refused as
// unknown. An option with no "=" takes the next argument as its value whatever it looks like, so
// "-o --json" gives -o the value "--json".
TArguments SplitArguments(const std::vector<std::string>& args, std::size_t first,
                          const std::vector<std::string>& valueOptions,
                          const std::vector<std::string>& flags,
                          const std::vector<std::string>& repeatable = {}) {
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
    // Only options starting with "--" are split at their first '='. "--rate=A=1" gives "--rate"
    // the value "A=1", while "-o=x" stays whole and is refused as unknown. "--title=" gives an
    // empty value.
    if (const auto equals = arg.find('='); equals != std::string::npos && arg.rfind("--", 0) == 0) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    }
    // A flag written with "=value" is not counted as a flag and falls through to the other lists;
    // unless it also appears in one of them, it ends as an unknown option.
    if (known(flags, arg) && !value) {
      parsed.Flags[arg] = true;
    } else if (known(repeatable, arg)) {
      if (!value) {
        // The option is the last argument, so there is nothing left to take as its value.
        if (i + 1 >= args.size()) throw TUsageError("option " + arg + " needs a value");
        value = args[++i];
      }
      parsed.Repeated[arg].push_back(*value);
    } else if (known(valueOptions, arg)) {
      if (!value) {
        if (i + 1 >= args.size()) throw TUsageError("option " + arg + " needs a value");
        value = args[++i];
      }
      // Value options may appear once only; repeatable options, handled above, collect every value
      // instead.
      if (parsed.Options.count(arg)) throw TUsageError("option " + arg + " given twice");
      parsed.Options[arg] = *value;
    } else {
      throw TUsageError("unknown option " + arg);
    }
  }
  return parsed;
}

// Both no word and two or more words are refused, so stray positional arguments never go
// unnoticed.
std::string OneFile(const TArguments& arguments, const char* what) {
  if (arguments.Words.size() != 1) {
    throw TUsageError(std::string("expected exactly one ") + what);
  }
  return arguments.Words[0];
}

// Answers the fallback only when the option is absent. "-o=" is present and answers "", which
// Import and report then treat the same as a missing -o.
std::string OptionOr(const TArguments& arguments, const std::string& name,
                     const std::string& fallback) {
  const auto found = arguments.Options.find(name);
  return found == arguments.Options.end() ? fallback : found->second;
}

// Exactly YYYY-MM-DD, a real date.
std::optional<std::chrono::year_month_day> ParseIsoDate(const std::string& text) {
  // The shape and digit checks run first, so std::stoi only ever sees digits. A month of 13 passes
  // them and is refused by ok() below.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Positions 4 and 7 are skipped because they hold the dashes checked above.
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

// Answers true for "min" (also the default when the option is absent) and false for "100ths".
bool UnitsOption(const TArguments& arguments, const std::string& name) {
  const std::string value = OptionOr(arguments, name, "min");
  if (value == "min") return true;
  if (value == "100ths") return false;
  throw TUsageError(name + " must be min or 100ths");
}

// Hours as the pay options take them, "8" or "7.5" (at most two decimals,
// a whole number of minutes), as minutes from 0 to `maxMinutes`.
std::int32_t HoursOption(const std::string& name, const std::string& text,
                         std::int32_t maxMinutes) {
  // Read as hundredths of an hour, the way an amount is read as cents.
  const std::optional<std::int64_t> hundredths = ParseMoneyCents(text);
  // The maximum is given in whole hours for the message; for example, 600 minutes reads "10".
  const std::string range = std::to_string(maxMinutes / 60);
  // The text is read as hundredths of an hour, and those must come to whole minutes. For example,
  // "7.5" gives 750, and 750 * 60 / 100 = 450 minutes. "7.33" gives 733 * 60 = 43980, which leaves
  // 80 modulo 100 and is refused.
  if (!hundredths || *hundredths * 60 % 100 != 0 || *hundredths * 60 / 100 > maxMinutes) {
    throw TUsageError(name + " must be hours from 0 to " + range +
                      ", a whole number of minutes (like 8 or 7.5)");
  }
  // The range check above bounds the value by maxMinutes, so it fits in 32 bits.
  return static_cast<std::int32_t>(*hundredths * 60 / 100);
}

// The rules and rates of the pay options. IDs are taken as the CSV's are:
// trimmed and upper-cased.
TPayData PayOptions(const TArguments& arguments) {
  // Starts from the default rules; each option present turns its rule on and sets its amount.
  TPayRules rules;
  const auto option = [&arguments](const char* name) -> std::optional<std::string> {
    const auto found = arguments.Options.find(name);
    if (found == arguments.Options.end()) return std::nullopt;
    return found->second;
  };
  const auto breakAfter = option("--break-after");
  const auto breakMinutes = option("--break-minutes");
  // A break rule needs both the length of shift and the unpaid minutes, so giving only one of them
  // is refused.
  if (breakAfter.has_value() != breakMinutes.has_value()) {
    throw TUsageError("--break-after and --break-minutes go together");
  }
  if (breakAfter) {
    rules.BreakRule = true;
    // --break-after is in hours. --break-minutes is plain digits, at most four, so std::stoi
    // cannot overflow: "45" passes, while "45.5" and "" are refused.
    rules.BreakAfterMinutes = HoursOption("--break-after", *breakAfter, kMaxShiftRuleMinutes);
    const std::string& minutes = *breakMinutes;
    const bool digits = !minutes.empty() && minutes.size() <= 4 &&
                        minutes.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(minutes) > kMaxShiftRuleMinutes) {
      throw TUsageError("--break-minutes must be a number of minutes from 0 to " +
                        std::to_string(kMaxShiftRuleMinutes));
    }
    rules.BreakUnpaidMinutes = std::stoi(minutes);
  }
  if (const auto daily = option("--daily-overtime")) {
    rules.DailyOvertime = true;
    // A daily limit is bounded like a shift; the period limit below has its own, separate maximum.
    rules.DailyOvertimeMinutes = HoursOption("--daily-overtime", *daily, kMaxShiftRuleMinutes);
  }
  if (const auto period = option("--period-overtime")) {
    rules.PeriodOvertime = true;
    rules.PeriodOvertimeMinutes = HoursOption("--period-overtime", *period, kMaxPeriodRuleMinutes);
  }
  if (const auto multiplier = option("--overtime-multiplier")) {
    // Any value ParseMultiplier refuses gives the same message about the allowed range.
    const std::optional<std::int32_t> thousandths = ParseMultiplier(*multiplier);
    if (!thousandths) {
      throw TUsageError(
          "--overtime-multiplier must be a number from 1 to 10 with at most three decimals");
    }
    rules.MultiplierThousandths = *thousandths;
  }
  TPayData pay;
  // The rules are set before any rate, and without --rate the pay data carries the rules alone.
  pay.SetRules(rules);
  const auto rates = arguments.Repeated.find("--rate");
  if (rates == arguments.Repeated.end()) return pay;
  for (const std::string& rate : rates->second) {
    // The split is at the last '=', so the amount never contains one. "A=B=18.50" gives the ID
    // "A=B", which EmployeeIdProblem then judges.
    const std::size_t equals = rate.rfind('=');
    if (equals == std::string::npos) throw TUsageError("--rate must be written ID=AMOUNT");
    std::string id;
    // Converted to Windows-1252 before trimming and upper-casing, the same order import applies to
    // the CSV's IDs, so a rate's ID compares equal to the imported one.
    if (const auto refusal = engine::Utf8ToWindows1252(rate.substr(0, equals), id)) {
      throw TUsageError("--rate " + rate + ": " + refusal->Message());
    }
    id = UpperCaseId(TrimEmployeeId(id));
    // An ID made only of spaces, such as "  =18.50", is empty once trimmed.
    if (id.empty()) throw TUsageError("--rate " + rate + ": the employee ID is empty");
    if (const std::string problem = EmployeeIdProblem(id); !problem.empty()) {
      throw TUsageError("--rate " + rate + ": " + problem);
    }
    std::string problem;
    const std::optional<std::int64_t> cents = ParseMoneyCents(rate.substr(equals + 1), &problem);
    if (!cents) {
      throw TUsageError("--rate " + rate + ": the amount must be like 18.50, from 0.00 to " +
                        FormatMoneyCents(kMaxRateCents));
    }
    // Duplicates are found on the normalised ID, so " ann=1" and "ANN=2" clash; the message quotes
    // the ID as typed.
    if (pay.RateOf(id)) throw TUsageError("--rate given twice for " + rate.substr(0, equals));
    pay.SetRate(id, *cents);
  }
  return pay;
}

// Every usage check and option parse happens before the pay date check and before any file is
// opened. A bad option therefore exits with kExitUsage ahead of a refused date, which exits with
// kExitRefused.
int Import(const TArguments& arguments, std::ostream& out, std::ostream& err) {
  TImportOptions options;
  options.CsvPath = OneFile(arguments, "CSV file");
  options.OutPath = OptionOr(arguments, "-o", "");
  if (options.OutPath.empty()) throw TUsageError("import needs -o OUT.hvn");
  // Yesterday is the default, replaced only when --pay-date is given and valid.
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
  // Exactly one digit from 0 to 8, so "10" and "08" are refused by their length.
  if (rounding.size() != 1 || rounding[0] < '0' || rounding[0] > '8') {
    throw TUsageError("--rounding must be a number from 0 to 8");
  }
  options.Time.Rounding = rounding[0] - '0';
  options.Pay = PayOptions(arguments);
  // The pay period date edit refuses dates before the year 2000.
  if (options.PayDate < std::chrono::year_month_day{std::chrono::year{2000}, std::chrono::month{1},
                                                    std::chrono::day{1}}) {
    err << "the pay period ending date must not be before 2000-01-01\n";
    return kExitRefused;
  }
  return RunImport(options, out, err);
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // RunCli has already returned on empty args, so args[0] exists.
  const std::string& command = args[0];
  if (command == "info") {
    // Each command passes its own option lists, so an option valid for one command is unknown for
    // another; for example, --json is refused by export.
    const TArguments arguments = SplitArguments(args, 1, {}, {"--json"});
    return RunInfo(OneFile(arguments, "document"), arguments.Flags.count("--json") > 0, out, err);
  }
  if (command == "export") {
    const TArguments arguments = SplitArguments(args, 1, {"--format", "-o"}, {});
    return RunExport(OneFile(arguments, "document"), OptionOr(arguments, "--format", "csv"),
                     OptionOr(arguments, "-o", ""), out, err);
  }
  if (command == "pay") {
    const TArguments arguments = SplitArguments(args, 1, {"--format"}, {});
    const std::string format = OptionOr(arguments, "--format", "text");
    if (format != "text" && format != "csv" && format != "json") {
      throw TUsageError("--format must be text, csv or json");
    }
    return RunPay(OneFile(arguments, "document"), format, out, err);
  }
  if (command == "check") {
    // check takes no options, so any dash-prefixed argument is refused.
    const TArguments arguments = SplitArguments(args, 1, {}, {});
    return RunCheck(OneFile(arguments, "document"), out, err);
  }
  if (command == "import") {
    return Import(SplitArguments(args, 1,
                                 {"-o", "--pay-date", "--clock", "--entry-units", "--result-units",
                                  "--rounding", "--break-after", "--break-minutes",
                                  "--daily-overtime", "--period-overtime", "--overtime-multiplier"},
                                 {}, {"--rate"}),
                  out, err);
  }
  if (command == "report") {
    const TArguments arguments = SplitArguments(args, 1, {"-o", "--employee", "--title"},
                                                {"--separate-pages", "--no-shading"});
    TReportOptions options;
    options.File = OneFile(arguments, "document");
    options.OutPath = OptionOr(arguments, "-o", "");
    if (options.OutPath.empty()) throw TUsageError("report needs -o OUT.pdf");
    // Left as nullopt when absent, which means every employee; "--employee=" gives an empty string
    // instead, which RunReport then judges.
    if (const auto employee = arguments.Options.find("--employee");
        employee != arguments.Options.end()) {
      options.Employee = employee->second;
    }
    // Without --title, the TReportOptions default stays.
    options.Title = OptionOr(arguments, "--title", options.Title);
    options.SeparatePages = arguments.Flags.count("--separate-pages") > 0;
    options.NoShading = arguments.Flags.count("--no-shading") > 0;
    return RunReport(options, out, err);
  }
  // Reached only when no command above matched; the word is quoted as given.
  throw TUsageError("unknown command '" + command + "'");
}

}  // namespace

// Sent to `out` for help and to `err` when no arguments are given.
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
         "         [--rate ID=AMOUNT]... [--break-after HOURS --break-minutes MINUTES]\n"
         "         [--daily-overtime HOURS] [--period-overtime HOURS]\n"
         "         [--overtime-multiplier X]\n"
         "      Makes a document from rows \"employee,start,stop\", entered in that order\n"
         "      under those settings. A first row \"employee,start,stop\" is a header.\n"
         "      The CSV is UTF-8; characters Windows-1252 lacks are refused. IDs are\n"
         "      trimmed and upper-cased, and may have at most 25 characters. On the\n"
         "      24-hour clock a time needs digits and takes no AM or PM.\n"
         "      Defaults: yesterday's date, 12-hour clock, minutes, no rounding.\n"
         "      The document's pay data: an hourly rate per employee (like 18.50; once\n"
         "      for each); a shift longer than --break-after hours has --break-minutes\n"
         "      unpaid; overtime above --daily-overtime hours a shift and above\n"
         "      --period-overtime hours a card (after daily overtime is taken out),\n"
         "      paid at X times the rate (default 1.5). Hours like 8 or 7.5. Lines\n"
         "      carry no dates: a card is one pay period of a week.\n"
         "  pay FILE [--format text|csv|json]\n"
         "      The payroll summary: each employee of the list with paid, regular,\n"
         "      overtime and unpaid break time and, with a rate, regular, overtime\n"
         "      and gross pay (cents, rounded half up); then the batch's gross pay.\n"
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
  // These words are recognised only in first place. After a command, "--help" goes through
  // SplitArguments and is refused as an unknown option.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << UsageText();
    return kExitOk;
  }
  if (args[0] == "--version") {
    out << "horvane-cli " << HORVANE_VERSION << '\n';
    return kExitOk;
  }
  // TUsageError derives from std::runtime_error, so its handler must come first; otherwise usage
  // mistakes would lose the --help hint.
  try {
    return Dispatch(args, out, err);
  } catch (const TUsageError& error) {
    err << "horvane-cli: " << error.what() << "\nTry 'horvane-cli --help'.\n";
    return kExitUsage;
  } catch (const std::exception& error) {
    // The engine's messages carry names and IDs in the document's text.
    err << "horvane-cli: " << engine::Windows1252ToUtf8(error.what()) << '\n';
    // Any other exception out of a command also ends with kExitUsage.
    return kExitUsage;
  }
}

}  // namespace horvane::cli
