// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/PaySummary.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "data/EmployeeId.h"

namespace horvane {

namespace {

// The cards of the employee list, each with the sums of its lines beside
// its ID: an open-addressing table built once per summary. At a million
// lines a look-up misses the processor's caches, so a slot is one cache
// line holding everything a line's look-up needs. An ID listed twice has
// one card, that of its first entry.
class TCardTable {
 public:
  explicit TCardTable(const std::vector<std::string>& employees) : first_(employees.size()) {
    std::size_t size = 16;
    while (size * 4 < employees.size() * 5) size *= 2;
    slots_.assign(size, {});
    mask_ = size - 1;
    for (std::size_t i = 0; i < employees.size(); ++i) {
      first_[i] = i;
      // A longer ID than the field holds has no lines.
      if (employees[i].size() > kMaxEmployeeIdLength) continue;
      TSlot& slot = slots_[Probe(employees[i])];
      if (slot.Entry == 0) {
        slot.Entry = static_cast<std::uint32_t>(i + 1);
        slot.Length = static_cast<std::uint8_t>(employees[i].size());
        std::memcpy(slot.Id, employees[i].data(), employees[i].size());
      } else {
        first_[i] = slot.Entry - 1;
      }
    }
  }

  // The sums of the card of `id`, or nothing.
  TCardSums* Find(std::string_view id) {
    if (id.size() > kMaxEmployeeIdLength) return nullptr;
    TSlot& slot = slots_[Probe(id)];
    return slot.Entry == 0 ? nullptr : &slot.Sums;
  }

  // The index of the first entry of the list with the ID of entry `i`.
  std::size_t First(std::size_t i) const { return first_[i]; }

  // The sums of each entry of the list (the first entry's for an ID listed
  // twice).
  std::vector<TCardSums> SumsOfEntries() const {
    std::vector<TCardSums> sums(first_.size());
    for (const TSlot& slot : slots_) {
      if (slot.Entry != 0) sums[slot.Entry - 1] = slot.Sums;
    }
    for (std::size_t i = 0; i < first_.size(); ++i) sums[i] = sums[first_[i]];
    return sums;
  }

 private:
  struct alignas(64) TSlot {
    std::uint32_t Entry = 0;  // list index + 1; 0 for an empty slot
    std::uint8_t Length = 0;
    char Id[kMaxEmployeeIdLength] = {};
    TCardSums Sums;
  };

  // The slot of `id`, or the empty slot where it would go.
  std::size_t Probe(std::string_view id) const {
    for (std::size_t slot = std::hash<std::string_view>{}(id)&mask_;; slot = (slot + 1) & mask_) {
      const TSlot& at = slots_[slot];
      if (at.Entry == 0 ||
          (at.Length == id.size() && std::memcmp(at.Id, id.data(), id.size()) == 0)) {
        return slot;
      }
    }
  }

  std::vector<std::size_t> first_;
  std::vector<TSlot> slots_;
  std::size_t mask_ = 0;
};

// The rate of each entry of the list. The list and the rates are both kept
// in byte order as a rule, and then meet in one pass over both; otherwise
// each entry looks its rate up.
std::vector<std::optional<std::int64_t>> RatesOfCards(const std::vector<std::string>& employees,
                                                      const TCardTable& cards,
                                                      const TPayData& pay) {
  std::vector<std::optional<std::int64_t>> rates(employees.size());
  const std::map<std::string, std::int64_t>& byId = pay.Rates();
  if (std::is_sorted(employees.begin(), employees.end())) {
    auto rate = byId.begin();
    for (std::size_t i = 0; i < employees.size() && rate != byId.end(); ++i) {
      while (rate != byId.end() && rate->first < employees[i]) ++rate;
      if (rate != byId.end() && rate->first == employees[i]) rates[i] = rate->second;
    }
  } else {
    for (std::size_t i = 0; i < employees.size(); ++i) {
      if (const auto rate = byId.find(employees[i]); rate != byId.end()) rates[i] = rate->second;
    }
  }
  // An ID listed twice has its rate on every entry.
  for (std::size_t i = 0; i < employees.size(); ++i) {
    if (const std::size_t first = cards.First(i); first != i) rates[i] = rates[first];
  }
  return rates;
}

// The same bytes: what a run of lines of one employee has in its ID slot.
// Word by word, as a call to memcmp per line would cost more than the rest
// of the line's work.
bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, int size) {
  int i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The longest ID slot the walk over the record bytes keeps a copy of.
constexpr int kMaxIdSlot = 64;

// Adds every line to the counter of its card, reading the record bytes
// straight from the table's slots, so that a summary costs about what a sum
// over every line does. Lines of one employee mostly lie together: a line
// whose ID bytes are those of the line before goes to the same card
// without a look-up. False, having read nothing, when WorkTab is not the
// time table this needs (TDM::VisitLines reads it then).
bool CountFromRecords(TDM& dm, TCardTable& cards, const TCardPayCounter& counter) {
  if (!dm.WorkTab.Active() || dm.WorkTabElapsed->DataType() != engine::ftTime ||
      dm.WorkTabEmployeeID->DataType() != engine::ftString) {
    return false;
  }
  const engine::TEngineField::TRawSlot idSlot = dm.WorkTabEmployeeID->RawSlot();
  const int elapsedOffset = dm.WorkTabElapsed->RawSlot().Offset;
  if (idSlot.Size > kMaxIdSlot) return false;
  std::uint8_t lastId[kMaxIdSlot] = {};
  bool lastNull = false;
  bool any = false;
  TCardSums* card = nullptr;
  dm.WorkTab.VisitRecords([&](const std::uint8_t* record) {
    const std::uint8_t* id = engine::RawValueIn(record, idSlot.Offset);
    const bool same =
        any && (id == nullptr ? lastNull : !lastNull && SameBytes(id, lastId, idSlot.Size));
    if (!same) [[unlikely]] {
      any = true;
      lastNull = id == nullptr;
      std::string_view text;
      if (id != nullptr) {
        std::memcpy(lastId, id, static_cast<std::size_t>(idSlot.Size));
        const char* chars = reinterpret_cast<const char*>(id);
        text = std::string_view(chars, ::strnlen(chars, static_cast<std::size_t>(idSlot.Size)));
      }
      card = cards.Find(text);
    }
    if (card == nullptr) return;
    std::int64_t ms = 0;
    if (const std::uint8_t* value = engine::RawValueIn(record, elapsedOffset)) {
      // Milliseconds since midnight, a little-endian 32-bit integer.
      const std::uint32_t bits =
          static_cast<std::uint32_t>(value[0]) | static_cast<std::uint32_t>(value[1]) << 8 |
          static_cast<std::uint32_t>(value[2]) << 16 | static_cast<std::uint32_t>(value[3]) << 24;
      ms = ElapsedMsOfStored(static_cast<std::int32_t>(bits));
    }
    counter.Add(*card, ms);
  });
  return true;
}

}  // namespace

TBatchPay ComputePaySummary(TDM& dm, const std::vector<std::string>& employees,
                            const TPayData& pay) {
  TCardTable cards(employees);
  const TCardPayCounter counter(pay.Rules());
  dm.WorkTab.SetFiltered(false);
  if (!CountFromRecords(dm, cards, counter)) {
    dm.VisitLines(TLineScope::All(), [&](const TTimeLine& line) {
      if (TCardSums* sums = cards.Find(line.Employee)) counter.Add(*sums, line.ElapsedMs);
      return true;
    });
  }
  const std::vector<TCardSums> sums = cards.SumsOfEntries();
  const std::vector<std::optional<std::int64_t>> rates = RatesOfCards(employees, cards, pay);
  TBatchPay batch;
  batch.Cards.reserve(employees.size());
  for (std::size_t i = 0; i < employees.size(); ++i) {
    AddCard(batch, counter.Finish(sums[i], employees[i], rates[i]));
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
