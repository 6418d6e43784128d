// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/DocumentState.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "data/DocumentName.h"
#include "data/EmployeeId.h"
#include "engine/public/Collation.h"

namespace horvane {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr sys_days kDayZero =
    sys_days{year_month_day{std::chrono::year{1899}, std::chrono::month{12}, std::chrono::day{30}}};

// The combo sorts without regard to case; ties keep byte order so that the
// order never depends on where an entry came from.
bool IdLess(const std::string& a, const std::string& b) {
  const std::string ua = UpperCaseId(a);
  const std::string ub = UpperCaseId(b);
  return ua != ub ? ua < ub : a < b;
}

}  // namespace

std::string UpperCaseId(const std::string& id) {
  // The upper case the names of the engine compare in, so that the list
  // and the table's case-insensitive index agree on which IDs are one.
  return engine::NameKey(id);
}

bool TDocumentState::HasEmployee(const std::string& id) const {
  return std::any_of(employees_.begin(), employees_.end(), [&](const std::string& entry) {
    return engine::SameNameIgnoringCase(entry, id);
  });
}

bool TDocumentState::AddEmployee(const std::string& id) {
  // An ID the table cannot store as it is would split or cut the list a
  // document carries (EmployeeIdProblem).
  if (id.empty() || !EmployeeIdProblem(id).empty() || HasEmployee(id)) return false;
  std::string upper = UpperCaseId(id);
  employees_.insert(std::upper_bound(employees_.begin(), employees_.end(), upper, IdLess),
                    std::move(upper));
  return true;
}

void TDocumentState::SetEmployeeList(std::vector<std::string> entries) {
  std::stable_sort(entries.begin(), entries.end(), IdLess);
  employees_ = std::move(entries);
}

std::string TDocumentState::Caption() const {
  return CaptionForDocument(DocumentName);
}

void TDocumentState::SetDataFolderFromFile(const std::string& path) {
  const auto slash = path.find_last_of('/');
  DataFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (OnDataFolderChanged) OnDataFolderChanged(DataFolder);
}

year_month_day TDocumentState::Yesterday() {
  const std::time_t now = std::time(nullptr) - 24 * 60 * 60;
  std::tm local{};
  localtime_r(&now, &local);
  return year_month_day{std::chrono::year{local.tm_year + 1900},
                        std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                        std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::int32_t DayNumberOfDate(year_month_day date) {
  return static_cast<std::int32_t>((sys_days{date} - kDayZero).count());
}

year_month_day DateOfDayNumber(std::int32_t dayNumber) {
  return year_month_day{kDayZero + days{dayNumber}};
}

std::string IsoDateText(year_month_day date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace horvane
