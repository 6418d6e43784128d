// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/PaySummary.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

namespace horvane {

namespace {

constexpr std::size_t kNoCard = static_cast<std::size_t>(-1);

// The card of each employee ID: an open-addressing table over the list,
// built once per summary without an allocation per entry. An ID listed
// twice answers its first entry. A slot keeps part of the ID's hash beside
// the entry, so that a probe past another ID does not read that ID: at a
// million lines every look-up is a miss of the processor's caches.
class TCardTable {
 public:
  explicit TCardTable(const std::vector<std::string>& employees)
      : employees_(employees), first_(employees.size()) {
    std::size_t size = 16;
    while (size < employees.size() * 2) size *= 2;
    slots_.assign(size, {});
    mask_ = size - 1;
    for (std::size_t i = 0; i < employees.size(); ++i) {
      const std::size_t hash = Hash(employees[i]);
      const std::size_t found = Probe(employees[i], hash);
      if (slots_[found].Entry == 0) {
        slots_[found] = {static_cast<std::uint32_t>(i + 1), Tag(hash)};
        first_[i] = i;
      } else {
        first_[i] = slots_[found].Entry - 1;
      }
    }
  }

  // The index of `id` in the list, or kNoCard.
  std::size_t Find(std::string_view id) const {
    const TSlot& slot = slots_[Probe(id, Hash(id))];
    return slot.Entry == 0 ? kNoCard : slot.Entry - 1;
  }

  // The index of the first entry of the list with the ID of entry `i`.
  std::size_t First(std::size_t i) const { return first_[i]; }

 private:
  struct TSlot {
    std::uint32_t Entry = 0;  // list index + 1; 0 for an empty slot
    std::uint32_t Tag = 0;
  };

  static std::size_t Hash(std::string_view id) { return std::hash<std::string_view>{}(id); }
  static std::uint32_t Tag(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  // The slot of `id`, or the empty slot where it would go.
  std::size_t Probe(std::string_view id, std::size_t hash) const {
    const std::uint32_t tag = Tag(hash);
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const TSlot& at = slots_[slot];
      if (at.Entry == 0 || (at.Tag == tag && employees_[at.Entry - 1] == id)) return slot;
    }
  }

  const std::vector<std::string>& employees_;
  std::vector<std::size_t> first_;
  std::vector<TSlot> slots_;
  std::size_t mask_ = 0;
};

// The rate of each entry of the list. The list and the rates are both kept
// in byte order as a rule, and then meet in one pass over both; otherwise
// each rate looks its card up.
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
    for (const auto& [employee, cents] : byId) {
      if (const std::size_t at = cards.Find(employee); at != kNoCard) rates[at] = cents;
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
bool CountFromRecords(TDM& dm, const TCardTable& cards, std::vector<TCardPayCounter>& counters) {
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
  TCardPayCounter* card = nullptr;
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
      const std::size_t found = cards.Find(text);
      card = found == kNoCard ? nullptr : &counters[found];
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
    card->Add(ms);
  });
  return true;
}

}  // namespace

TBatchPay ComputePaySummary(TDM& dm, const std::vector<std::string>& employees,
                            const TPayData& pay) {
  const TCardTable cards(employees);
  std::vector<TCardPayCounter> counters(employees.size(), TCardPayCounter(pay.Rules()));
  dm.WorkTab.SetFiltered(false);
  if (!CountFromRecords(dm, cards, counters)) {
    dm.VisitLines(TLineScope::All(), [&](const TTimeLine& line) {
      if (const std::size_t found = cards.Find(line.Employee); found != kNoCard) {
        counters[found].Add(line.ElapsedMs);
      }
      return true;
    });
  }
  const std::vector<std::optional<std::int64_t>> rates = RatesOfCards(employees, cards, pay);
  TBatchPay batch;
  batch.Cards.reserve(employees.size());
  for (std::size_t i = 0; i < employees.size(); ++i) {
    AddCard(batch, counters[cards.First(i)].Finish(employees[i], rates[i]));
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
