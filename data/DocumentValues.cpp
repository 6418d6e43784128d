// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/DocumentValues.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/CardEntry.h"
#include "data/DM.h"
#include "data/DocumentState.h"
#include "data/EmployeeId.h"
#include "settings/IniCodec.h"
#include "settings/NumberText.h"
#include "settings/SettingsRules.h"
#include "time/Elapsed.h"
#include "time/EntryMask.h"
#include "time/Rounding.h"
#include "time/TimeOfDayMs.h"
#include "time/TimeUtils.h"

namespace horvane {
namespace {

constexpr std::size_t kQuotedCharacters = 40;

// The clocks under which a time text is in normal form.
struct TClocks {
  bool Twelve = false;
  bool TwentyFour = false;
};

bool NormalUnder(const std::string& text, bool minutes, bool clock24) {
  TimeSettings settings;
  settings.EntryUnits = minutes;
  settings.Clock24 = clock24;
  std::string normal = text;
  return TimeUtils(settings).NormalizeTimeText(normal) && normal == text;
}

// A start text the window stored as the edit held it: the focus reached the
// stop edit by another route than from the start edit, so the start was
// never normalised. The entry mask still shaped it, and it was read when
// the line was posted.
bool UncheckedStartUnder(const std::string& text, bool clock24) {
  bool masked = false;
  for (const bool minutes : {true, false}) {
    masked = masked || PictureMask(EntryMaskFor(minutes, clock24)).Match(text) != MaskMatch::kNone;
  }
  if (!masked) return false;
  try {
    TimeUtils(TimeSettings{}).TimeTextToDayFraction(text, 0);
    return true;
  } catch (const TimeParseError&) {
    return false;
  }
}

// The clocks under which a stored text is what the window would have
// stored. The separator decides the units; a suffix rules out the 24-hour
// clock. A stop text is always normalised (the empty one counts only on the
// 24-hour clock); a start text may also be one that was never checked.
TClocks ClocksOf(const std::string& text, bool isStop) {
  const bool minutes = text.find('.') == std::string::npos;
  const bool suffix = text.find("AM") != std::string::npos || text.find("PM") != std::string::npos;
  TClocks clocks;
  if (isStop && text.empty()) {
    clocks.TwentyFour = true;
    return clocks;
  }
  clocks.Twelve =
      NormalUnder(text, minutes, false) || (!isStop && UncheckedStartUnder(text, false));
  clocks.TwentyFour =
      !suffix && (NormalUnder(text, minutes, true) || (!isStop && UncheckedStartUnder(text, true)));
  return clocks;
}

char SeparatorOf(const std::string& text) {
  for (const char c : text) {
    if (c == ':' || c == '.') return c;
  }
  return 0;
}

}  // namespace

std::string QuotedForMessage(std::string_view text, bool utf8) {
  std::string quoted = "'";
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool starts = !utf8 || (c & 0xC0) != 0x80;
    if (starts && ++characters > kQuotedCharacters) {
      quoted += "...";
      break;
    }
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      quoted += escaped;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "'";
}

std::string PayDateProblem(std::optional<double> dayNumber) {
  if (!dayNumber) return "the pay period ending date is missing";
  constexpr std::chrono::year_month_day kLatest{std::chrono::year{9999}, std::chrono::December,
                                                std::chrono::day{31}};
  const double day = *dayNumber;
  if (std::isfinite(day) && day == std::floor(day) && day >= DayNumberOfDate(kEarliestPayDate) &&
      day <= DayNumberOfDate(kLatest)) {
    return {};
  }
  if (std::isfinite(day) && std::fabs(day) < 1e8) {
    const auto date = DateOfDayNumber(static_cast<std::int32_t>(std::floor(day)));
    return "the pay period ending date " + IsoDateText(date) +
           " lies outside 2000-01-01 to 9999-12-31";
  }
  return "the pay period ending date is not a date";
}

std::string EmployeeListEntryProblem(const std::string& entry) {
  if (entry.empty()) return "the employee list holds an empty entry";
  const std::string quoted = QuotedForMessage(entry, false);
  if (std::string problem = EmployeeIdProblem(entry); !problem.empty()) {
    return "the employee list entry " + quoted + " is no ID: " + problem;
  }
  if (UpperCaseId(entry) != entry) {
    return "the employee list entry " + quoted + " is not in upper case";
  }
  return {};
}

std::vector<std::string> EmployeeListOrderProblems(const std::vector<std::string>& entries) {
  std::vector<std::string> problems;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const std::string& before = entries[i - 1];
    const std::string& entry = entries[i];
    if (entry == before) {
      problems.push_back("the employee list holds " + QuotedForMessage(entry, false) + " twice");
    } else if (entry < before) {
      problems.push_back("the employee list is out of order: " + QuotedForMessage(entry, false) +
                         " comes after " + QuotedForMessage(before, false));
    }
  }
  return problems;
}

std::string TextLinesBlockProblem(std::string_view bytes, std::string_view what) {
  const std::string block(what);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') return block + " holds a zero byte at byte " + std::to_string(i + 1);
    const bool pair = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    if (pair) {
      ++i;
    } else if (bytes[i] == '\r' || bytes[i] == '\n') {
      return block + " holds a line end other than CR LF at byte " + std::to_string(i + 1);
    }
  }
  if (!bytes.empty() && !bytes.ends_with("\r\n")) return block + " ends in the middle of a line";
  return {};
}

std::vector<std::string> SettingsLinesProblems(const std::vector<std::string>& lines) {
  std::vector<std::string> problems;
  for (const TSettingProblem& problem : SettingsProblems(lines)) {
    problems.push_back("the setting " + problem.Key + "=" + QuotedForMessage(problem.Value, false) +
                       " " + problem.Why);
  }
  return problems;
}

namespace {

std::vector<std::string> ProblemsUnder(const TStoredLine& line, const TClocks& start,
                                       const TClocks& stop) {
  std::vector<std::string> problems;
  if (std::string problem = EmployeeIdProblem(line.Employee); !problem.empty()) {
    problems.push_back("the employee ID " + QuotedForMessage(line.Employee, false) +
                       " is no ID: " + problem);
  }
  if (!start.Twelve && !start.TwentyFour) {
    problems.push_back("the start time " + QuotedForMessage(line.Start, false) +
                       " is no time an edit could hold");
  }
  if (!stop.Twelve && !stop.TwentyFour) {
    problems.push_back("the stop time " + QuotedForMessage(line.Stop, false) +
                       " is not a time in normal form");
  }
  if ((start.Twelve || start.TwentyFour) && (stop.Twelve || stop.TwentyFour)) {
    const bool oneClock = (start.Twelve && stop.Twelve) || (start.TwentyFour && stop.TwentyFour);
    // A start without a separator (never checked, or empty) says no unit.
    const bool oneUnit = line.Stop.empty() || SeparatorOf(line.Start) == 0 ||
                         SeparatorOf(line.Start) == SeparatorOf(line.Stop);
    if (!oneClock || !oneUnit) {
      problems.push_back("the start time " + QuotedForMessage(line.Start, false) +
                         " and the stop time " + QuotedForMessage(line.Stop, false) +
                         " were not entered under one clock and one unit");
    }
  }
  if (!line.Elapsed) {
    problems.push_back("the elapsed time is missing");
  } else {
    const double ms = *line.Elapsed * kMillisecondsPerDay;
    if (!std::isfinite(ms) || std::llround(ms) < 0 || std::llround(ms) > kMaxElapsedMs) {
      char text[64];
      std::snprintf(text, sizeof text, "%.0f", std::isfinite(ms) ? ms : 0.0);
      problems.push_back("the elapsed time " + std::string(std::isfinite(ms) ? text : "(none)") +
                         " ms lies outside 0 to 86,399,999 ms");
    }
  }
  return problems;
}

bool ElapsedMatchesUnder(const TStoredLine& line, const TClocks& start, const TClocks& stop) {
  if (!line.Elapsed) return false;
  const std::int64_t stored = std::llround(*line.Elapsed * kMillisecondsPerDay);
  for (const bool clock24 : {false, true}) {
    if (clock24 ? !(start.TwentyFour && stop.TwentyFour) : !(start.Twelve && stop.Twelve)) {
      continue;
    }
    TimeSettings settings;
    settings.Clock24 = clock24;
    for (int rounding = 0; rounding <= 8; ++rounding) {
      settings.Rounding = rounding;
      try {
        const double elapsed = ElapsedForStorage(LineElapsed(line.Start, line.Stop, settings));
        if (DayFractionToMilliseconds(elapsed) == stored) return true;
      } catch (const TimeParseError&) {
        return false;
      }
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> StoredLineProblems(const TStoredLine& line) {
  return ProblemsUnder(line, ClocksOf(line.Start, false), ClocksOf(line.Stop, true));
}

bool ElapsedMatchesTexts(const TStoredLine& line) {
  return ElapsedMatchesUnder(line, ClocksOf(line.Start, false), ClocksOf(line.Stop, true));
}

namespace {

// What the checks need to know of one time text: the clocks it allows in
// its role, and what it reads as under each rounding option (as
// TimeTextToDayFraction reads it, which no other setting changes), so that
// a line's elapsed time is tried against every option without reading its
// texts again.
struct TTextFacts {
  TClocks Clocks;
  bool Readable = false;
  // The stop's "M" keeps the 12-hour clock from folding the shift.
  bool HasM = false;
  double Rounded[kRoundingOptionCount] = {};
};

TTextFacts FactsOf(const std::string& text, bool isStop) {
  TTextFacts facts;
  facts.Clocks = ClocksOf(text, isStop);
  facts.HasM = text.find('M') != std::string::npos;
  try {
    const double value = TimeUtils(TimeSettings{}).TimeTextToDayFraction(text, 0);
    for (int rounding = 0; rounding < kRoundingOptionCount; ++rounding) {
      facts.Rounded[rounding] = rounding == 0 ? value : RoundTime(value, rounding);
    }
    facts.Readable = true;
  } catch (const TimeParseError&) {
    facts.Readable = false;
  }
  return facts;
}

// ElapsedMatchesUnder from the facts: the same clocks and options in the
// same order, the same arithmetic on the same values.
bool ElapsedMatchesFacts(const TStoredLine& line, const TTextFacts& start,
                         const TTextFacts& stop) {
  if (!line.Elapsed) return false;
  const std::int64_t stored = std::llround(*line.Elapsed * kMillisecondsPerDay);
  for (const bool clock24 : {false, true}) {
    if (clock24 ? !(start.Clocks.TwentyFour && stop.Clocks.TwentyFour)
                : !(start.Clocks.Twelve && stop.Clocks.Twelve)) {
      continue;
    }
    // A text that cannot be read ends the search under the first clock
    // tried, as the reading did.
    if (!start.Readable || !stop.Readable) return false;
    const bool fold = !clock24 && !stop.HasM;
    for (int rounding = 0; rounding < kRoundingOptionCount; ++rounding) {
      const double elapsed = ElapsedForStorage(
          ElapsedFromDayFractions(start.Rounded[rounding], stop.Rounded[rounding], fold));
      if (DayFractionToMilliseconds(elapsed) == stored) return true;
    }
  }
  return false;
}

}  // namespace

// Texts of up to 15 bytes (every time text an edit can hold) are found by
// their bytes packed into two words, their length and role in the last
// byte, in an open-addressed table; hashing a string and walking a node
// list cost more than the rest of a sound line's check. Longer texts are
// worked out each time.
struct TStoredLineChecker::TMemo {
  static constexpr std::size_t kPackedBytes = 15;

  struct TKey {
    std::uint64_t Low = 0;
    std::uint64_t High = 0;
    bool operator==(const TKey&) const = default;
  };
  struct TSlot {
    TKey Key;
    // Into `facts`; -1 for an empty slot.
    std::int32_t Index = -1;
  };

  std::vector<TSlot> slots;
  std::vector<TTextFacts> facts;
  TTextFacts scratch;

  static TKey KeyOf(const std::string& text, bool isStop) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, text.data(), text.size());
    bytes[15] = static_cast<unsigned char>(text.size() | (isStop ? 0x80U : 0U));
    TKey key;
    std::memcpy(&key.Low, bytes, 8);
    std::memcpy(&key.High, bytes + 8, 8);
    return key;
  }

  std::size_t SlotOf(const TKey& key) const {
    const std::uint64_t mixed =
        (key.Low ^ (key.High * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(mixed ^ (mixed >> 29)) & (slots.size() - 1);
  }

  void Place(const TKey& key, std::int32_t index) {
    std::size_t at = SlotOf(key);
    while (slots[at].Index >= 0) at = (at + 1) & (slots.size() - 1);
    slots[at] = {key, index};
  }

  // At most half full, so a probe ends soon at an empty slot.
  void Grow() {
    std::vector<TSlot> old = std::move(slots);
    slots.assign(std::max<std::size_t>(old.size() * 2, 256), TSlot{});
    for (const TSlot& slot : old) {
      if (slot.Index >= 0) Place(slot.Key, slot.Index);
    }
  }

  const TTextFacts& Of(const std::string& text, bool isStop) {
    if (text.size() > kPackedBytes) {
      scratch = FactsOf(text, isStop);
      return scratch;
    }
    const TKey key = KeyOf(text, isStop);
    if (!slots.empty()) {
      for (std::size_t at = SlotOf(key);; at = (at + 1) & (slots.size() - 1)) {
        if (slots[at].Index < 0) break;
        if (slots[at].Key == key) return facts[static_cast<std::size_t>(slots[at].Index)];
      }
    }
    if (facts.size() >= kRemembered) {
      scratch = FactsOf(text, isStop);
      return scratch;
    }
    if ((facts.size() + 1) * 2 > slots.size()) Grow();
    facts.push_back(FactsOf(text, isStop));
    Place(key, static_cast<std::int32_t>(facts.size() - 1));
    return facts.back();
  }
};

TStoredLineChecker::TStoredLineChecker() : memo_(std::make_unique<TMemo>()) {}

TStoredLineChecker::~TStoredLineChecker() = default;

std::vector<std::string> TStoredLineChecker::Problems(const TStoredLine& line) {
  const TClocks start = memo_->Of(line.Start, false).Clocks;
  return ProblemsUnder(line, start, memo_->Of(line.Stop, true).Clocks);
}

bool TStoredLineChecker::ElapsedMatches(const TStoredLine& line) {
  const TTextFacts start = memo_->Of(line.Start, false);
  return ElapsedMatchesFacts(line, start, memo_->Of(line.Stop, true));
}

TStoredLineChecker::TVerdict TStoredLineChecker::Check(const TStoredLine& line) {
  // The start's facts are copied: finding the stop's may move them.
  const TTextFacts start = memo_->Of(line.Start, false);
  const TTextFacts& stop = memo_->Of(line.Stop, true);
  TVerdict verdict;
  verdict.Problems = ProblemsUnder(line, start.Clocks, stop.Clocks);
  verdict.ElapsedMatches = verdict.Problems.empty() && ElapsedMatchesFacts(line, start, stop);
  return verdict;
}

}  // namespace horvane
