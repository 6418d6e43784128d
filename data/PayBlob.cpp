// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/PayBlob.h"

#include "data/DocumentValues.h"
#include "data/EmployeeId.h"
#include "data/TextLines.h"

namespace horvane {

namespace {

// The header comes first, then the four rule lines in this fixed order, each key followed by its
// value, then any number of Rate lines.
constexpr std::string_view kHeader = "HorvanePay=1";
constexpr std::string_view kBreakKey = "BreakRule=";
constexpr std::string_view kDailyKey = "DailyOvertime=";
constexpr std::string_view kPeriodKey = "PeriodOvertime=";
constexpr std::string_view kMultiplierKey = "OvertimeMultiplier=";
constexpr std::string_view kRateKey = "Rate=";

std::string OnOff(bool on) {
  return on ? "ON" : "OFF";
}

// "ON" or "OFF" followed by `count` numbers of minutes, all separated by
// commas.
bool ReadSwitch(std::string_view text, bool& on, std::int32_t* minutes[], std::size_t count) {
  // Every comma splits and empty pieces are kept: "ON,30," gives "ON", "30" and "", and the empty
  // last piece later fails the digit check.
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // One switch word plus exactly `count` numbers: the break rule, with count 2, needs three
  // pieces.
  if (parts.size() != count + 1) return false;
  if (parts[0] == "ON") {
    on = true;
  } else if (parts[0] == "OFF") {
    on = false;
  } else {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view digits = parts[i + 1];
    // Nine digits at most: every value a rule takes, and no overflow.
    if (digits.empty() || digits.size() > 9) return false;
    std::int32_t value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return false;
      // Signs and blanks are refused and leading zeros accepted, so "007" reads as 7; nine digits
      // stay at or below 999,999,999.
      value = value * 10 + (c - '0');
    }
    *minutes[i] = value;
  }
  return true;
}

}  // namespace

std::vector<std::string> WritePayLines(const TPayData& pay) {
  // Empty pay data give no lines, so the blob stays empty; unreadable ones are stored from their
  // kept bytes by PayBlobBytes instead.
  if (pay.Empty() || pay.UnreadableBytes()) return {};
  const TPayRules& rules = pay.Rules();
  std::vector<std::string> lines;
  lines.emplace_back(kHeader);
  lines.push_back(std::string(kBreakKey) + OnOff(rules.BreakRule) + "," +
                  std::to_string(rules.BreakAfterMinutes) + "," +
                  std::to_string(rules.BreakUnpaidMinutes));
  lines.push_back(std::string(kDailyKey) + OnOff(rules.DailyOvertime) + "," +
                  std::to_string(rules.DailyOvertimeMinutes));
  lines.push_back(std::string(kPeriodKey) + OnOff(rules.PeriodOvertime) + "," +
                  std::to_string(rules.PeriodOvertimeMinutes));
  lines.push_back(std::string(kMultiplierKey) + FormatMultiplier(rules.MultiplierThousandths));
  // The ID is written as stored, even when it holds "=", because ReadPayLines splits at the last
  // "=".
  for (const auto& [employee, cents] : pay.Rates()) {
    lines.push_back(std::string(kRateKey) + employee + "=" + FormatMoneyCents(cents));
  }
  return lines;
}

std::optional<TPayData> ReadPayLines(const std::vector<std::string>& lines, std::string& problem) {
  const auto refuse = [&problem](std::size_t index, const std::string& why) {
    problem = "line " + std::to_string(index + 1) + ": " + why;
    return std::nullopt;
  };
  if (lines.empty() || lines[0] != kHeader) {
    problem = "the pay data do not begin with \"" + std::string(kHeader) + "\"";
    return std::nullopt;
  }
  // The rules in a fixed order, then the rates.
  const std::string_view keys[] = {kBreakKey, kDailyKey, kPeriodKey, kMultiplierKey};
  TPayRules rules;
  for (std::size_t k = 0; k < std::size(keys); ++k) {
    const std::size_t index = k + 1;
    // rfind at position 0 is a prefix test; a document that stops early is reported at the index
    // where the rule was expected.
    if (index >= lines.size() || lines[index].rfind(keys[k], 0) != 0) {
      return refuse(index, "expected \"" + std::string(keys[k]) + "...\"");
    }
    const std::string_view value = std::string_view(lines[index]).substr(keys[k].size());
    bool read = false;
    if (keys[k] == kBreakKey) {
      std::int32_t* minutes[] = {&rules.BreakAfterMinutes, &rules.BreakUnpaidMinutes};
      read = ReadSwitch(value, rules.BreakRule, minutes, 2);
    } else if (keys[k] == kDailyKey) {
      std::int32_t* minutes[] = {&rules.DailyOvertimeMinutes};
      read = ReadSwitch(value, rules.DailyOvertime, minutes, 1);
    } else if (keys[k] == kPeriodKey) {
      std::int32_t* minutes[] = {&rules.PeriodOvertimeMinutes};
      read = ReadSwitch(value, rules.PeriodOvertime, minutes, 1);
    } else if (const auto multiplier = ParseMultiplier(value)) {
      rules.MultiplierThousandths = *multiplier;
      read = true;
    }
    if (!read) return refuse(index, "\"" + lines[index] + "\" is not a value of the pay rules");
  }
  // Rules read well still have their ranges checked together before any rate is read; that
  // sentence is passed on without a line number.
  if (std::string rulesProblem = PayRulesProblem(rules); !rulesProblem.empty()) {
    problem = std::move(rulesProblem);
    return std::nullopt;
  }
  TPayData pay;
  pay.SetRules(rules);
  std::map<std::string, std::int64_t> rates;
  // Every line after the four rules must be a rate, and a document may have none.
  for (std::size_t index = std::size(keys) + 1; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    // The amount never holds "=", an ID may.
    const std::size_t equals = line.rfind('=');
    // Because the key ends in "=", a line that begins with it always has an "=" at index 4 or
    // later; `equals` below 5 means the key's own is the only one, as in "Rate=x".
    if (line.rfind(kRateKey, 0) != 0 || equals < kRateKey.size()) {
      return refuse(index, "expected \"Rate=<employee ID>=<amount>\"");
    }
    // Everything between the key and the last "=": "Rate=A=B=x" reads the employee "A=B".
    const std::string employee = line.substr(kRateKey.size(), equals - kRateKey.size());
    if (std::string idProblem = EmployeeIdProblem(employee); !idProblem.empty()) {
      return refuse(index, "the employee ID: " + idProblem);
    }
    std::string amountProblem;
    const std::optional<std::int64_t> cents =
        ParseMoneyCents(std::string_view(line).substr(equals + 1), &amountProblem);
    if (!cents) return refuse(index, amountProblem);
    // emplace keeps the first entry for a key, so a second rate for one ID refuses the whole data
    // instead of replacing it.
    if (!rates.emplace(employee, *cents).second) {
      return refuse(index, "a second rate for one employee");
    }
  }
  // The rates are set only once every line has passed, so a refusal leaves nothing half read.
  pay.SetRates(std::move(rates));
  return pay;
}

std::string PayBlobBytes(const TPayData& pay) {
  // Kept bytes are written back exactly as they were read.
  if (const auto& kept = pay.UnreadableBytes()) return *kept;
  return JoinTextLines(WritePayLines(pay));
}

TPayData PayDataOfBlob(std::string_view bytes, std::string& problem) {
  problem.clear();
  if (bytes.empty()) return {};
  // The byte shape is checked before splitting, so SplitTextLines sees only blocks a save could
  // have written.
  if (std::string block = TextLinesBlockProblem(bytes, "the pay data"); !block.empty()) {
    problem = std::move(block);
    return TPayData::Unreadable(std::string(bytes));
  }
  std::optional<TPayData> pay = ReadPayLines(SplitTextLines(bytes), problem);
  // The whole blob is kept as unreadable data, with `problem` already set by ReadPayLines.
  if (!pay) return TPayData::Unreadable(std::string(bytes));
  return std::move(*pay);
}

}  // namespace horvane
