// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/PaySummary.h"

#include <string_view>
#include <unordered_map>

namespace horvane {

namespace {

constexpr std::size_t kNoCard = static_cast<std::size_t>(-1);

// Hands `add` the employee ID and elapsed milliseconds of every line. From
// the record bytes when WorkTab is the time table it should be, so that a
// summary costs about what a sum of every line costs; through the lines
// otherwise (which raises what it raises on a closed table).
template <typename TAdd>
void WalkLines(TDM& dm, const TAdd& add) {
  dm.WorkTab.SetFiltered(false);
  if (!dm.WorkTab.Active() || dm.WorkTabElapsed->DataType() != engine::ftTime ||
      dm.WorkTabEmployeeID->DataType() != engine::ftString) {
    dm.VisitLines(TLineScope::All(), [&add](const TTimeLine& line) {
      add(std::string_view(line.Employee), line.ElapsedMs);
      return true;
    });
    return;
  }
  const engine::TEngineField& employee = *dm.WorkTabEmployeeID;
  const engine::TEngineField& elapsed = *dm.WorkTabElapsed;
  dm.WorkTab.VisitRecords([&](const std::uint8_t* record) {
    std::string_view id;
    if (!employee.StringIn(record, id)) id = {};
    std::int64_t stored = 0;
    add(id, elapsed.LargeIntIn(record, stored) ? ElapsedMsOfStored(stored) : 0);
  });
}

}  // namespace

TBatchPay ComputePaySummary(TDM& dm, const std::vector<std::string>& employees,
                            const TPayData& pay) {
  std::vector<TCardPayCounter> counters(employees.size(), TCardPayCounter(pay.Rules()));
  // The keys look into `employees`, which outlives the walk. An ID listed
  // twice keeps its first card.
  std::unordered_map<std::string_view, std::size_t> cardOf;
  cardOf.reserve(employees.size());
  for (std::size_t i = 0; i < employees.size(); ++i) cardOf.emplace(employees[i], i);
  // Lines of one employee mostly lie together, so the last ID answers most
  // lines without a look-up.
  std::string lastId;
  std::size_t lastCard = kNoCard;
  bool any = false;
  WalkLines(dm, [&](std::string_view id, std::int64_t ms) {
    if (!any || id != lastId) {
      any = true;
      lastId.assign(id);
      const auto found = cardOf.find(id);
      lastCard = found == cardOf.end() ? kNoCard : found->second;
    }
    if (lastCard != kNoCard) counters[lastCard].Add(ms);
  });
  TBatchPay batch;
  batch.Cards.reserve(employees.size());
  for (std::size_t i = 0; i < employees.size(); ++i) {
    AddCard(batch, counters[i].Finish(employees[i], pay.RateOf(employees[i])));
  }
  return batch;
}

TCardPay ComputeEmployeePay(TDM& dm, const std::string& employee, const TPayData& pay) {
  TCardPayCounter counter(pay.Rules());
  dm.VisitLines(TLineScope::Of(employee), [&counter](const TTimeLine& line) {
    counter.Add(line.ElapsedMs);
    return true;
  });
  return counter.Finish(employee, pay.RateOf(employee));
}

}  // namespace horvane
