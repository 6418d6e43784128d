// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/IndexIntegrity.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "engine/public/EngineError.h"

namespace horvane::engine {
namespace {

std::string Hex(const std::uint8_t* key, int size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < size; ++i) {
    text += kDigits[key[i] >> 4];
    text += kDigits[key[i] & 15];
  }
  return text;
}

std::string SlotName(int slot) {
  if (slot < 0) return "file";
  return "index " + std::to_string(slot);
}

// Which place a page was found in, to report pages used twice.
struct TOwner {
  int slot;
  const char* role;  // "tree", "free chain", "data chain"
};
using TOwners = std::unordered_map<std::int32_t, TOwner>;

// A page pinned for the length of a scope.
class TPinned {
 public:
  TPinned(TIndexFile& file, TPage* page) : file_(file), page_(page) {}
  ~TPinned() { file_.PutPage(page_); }
  TPinned(const TPinned&) = delete;
  TPinned& operator=(const TPinned&) = delete;
  TPage* operator->() const { return page_; }
  TPage& operator*() const { return *page_; }

 private:
  TIndexFile& file_;
  TPage* page_;
};

class TChecker {
 public:
  TChecker(TIndexFile& file, TIntegrityReport& report, TOwners& owners)
      : file_(file), report_(report), owners_(owners) {}

  void CheckSlot(int slot) {
    slot_ = slot;
    keySize_ = std::min<int>(file_.GetKeySize(slot), kMaxKeySize);
    comparer_ = &file_.GetKeyComparer(slot);
    CheckTree();
    CheckChain(file_.GetNextFreePageNumber(slot), "free chain");
    if (slot == kSysTextSlot && file_.GetDataRootPageNumber(slot) != 0) {
      if (CheckChain(file_.GetDataRootPageNumber(slot), "data chain")) {
        try {
          file_.ReadTextIndexParams();
        } catch (const EEngineError& error) {
          Report(file_.GetDataRootPageNumber(slot), 0,
                 std::string("text-index parameters cannot be read: ") + error.what());
        }
      }
    }
  }

  std::int64_t LeafEntries() const { return leafEntries_; }

 private:
  void Report(std::int32_t page, int entry, std::string message) {
    report_.Problems.push_back({slot_, page, entry, std::move(message)});
  }

  // Claims a page for this place; false (reported) when it lies outside
  // the file or was claimed before.
  bool Claim(std::int32_t number, const char* role, std::int32_t from, int fromEntry) {
    if (number < 1 || number >= file_.GetNextEndingPageNumber()) {
      Report(from, fromEntry,
             std::string(role) + " points to page " + std::to_string(number) + " outside the file");
      return false;
    }
    const auto [it, added] = owners_.emplace(number, TOwner{slot_, role});
    if (!added) {
      Report(from, fromEntry,
             std::string(role) + " reaches page " + std::to_string(number) +
                 ", already used by the " + it->second.role + " of " + SlotName(it->second.slot));
      return false;
    }
    return true;
  }

  TPage* Load(std::int32_t number) {
    try {
      return file_.GetPage(slot_, number);
    } catch (const EEngineError& error) {
      Report(number, 0, std::string("page cannot be read: ") + error.what());
      return nullptr;
    }
  }

  void CheckTree() {
    levels_.clear();
    lastKeys_.clear();
    leafDepth_ = -1;
    leafEntries_ = 0;
    const std::int32_t root = file_.GetRootPageNumber(slot_);
    if (root == 0) return;
    if (!Claim(root, "tree", 0, 0)) return;
    std::vector<std::uint8_t> first;
    leafEntries_ = Walk(root, 0, first);
    CheckSiblings();
  }

  // Checks the subtree of `number` and answers its leaf entry count;
  // `first` receives its first key (empty when the page is unusable).
  std::int64_t Walk(std::int32_t number, int depth, std::vector<std::uint8_t>& first) {
    first.clear();
    if (depth >= TIndexFile::kMaxLevels) {
      Report(number, 0, "tree deeper than " + std::to_string(TIndexFile::kMaxLevels) + " levels");
      return 0;
    }
    TPage* loaded = Load(number);
    if (loaded == nullptr) return 0;
    TPinned page(file_, loaded);
    if (static_cast<int>(levels_.size()) <= depth) {
      levels_.resize(depth + 1);
      lastKeys_.resize(depth + 1);
    }
    levels_[depth].push_back(number);

    const std::uint8_t type = page->Type();
    if (type > ptRootLeaf) {
      Report(number, 0, "page of type " + std::to_string(type) + " inside the tree");
      return 0;
    }
    if ((depth == 0) != page->IsRoot()) {
      Report(number, 0,
             depth == 0 ? "top page has no root type" : "root type below the top of the tree");
    }
    if (page->IsFree()) Report(number, 0, "page on a free chain is part of the tree");
    const int count = page->EntryCount();
    if (count == 0) {
      Report(number, 0, "empty page inside the tree");
      return 0;
    }
    if (page->IsCompressedLeaf()) {
      if (page->CompressedSize() > kPageDataSize) {
        Report(number, 0,
               "compressed size " + std::to_string(page->CompressedSize()) + " exceeds the page");
      }
    } else if (count > page->GetMaximumKeyEntries()) {
      Report(number, 0,
             std::to_string(count) + " entries exceed the capacity of " +
                 std::to_string(page->GetMaximumKeyEntries()));
    }

    // Order within the page and against the previous page of the level.
    std::vector<std::uint8_t>& last = lastKeys_[depth];
    if (!last.empty() && comparer_->Compare(last.data(), page->Key(1), keySize_) >= 0) {
      Report(number, 1,
             "first key " + Hex(page->Key(1), keySize_) +
                 " is not above the last key of the previous page on its level");
    }
    for (int i = 2; i <= count; ++i) {
      if (comparer_->Compare(page->Key(i - 1), page->Key(i), keySize_) >= 0) {
        Report(number, i, "key " + Hex(page->Key(i), keySize_) + " is not above the key before it");
      }
    }
    last.assign(page->Key(count), page->Key(count) + keySize_);
    first.assign(page->Key(1), page->Key(1) + keySize_);

    if (page->IsLeaf()) {
      if (leafDepth_ < 0) leafDepth_ = depth;
      if (depth != leafDepth_) {
        Report(
            number, 0,
            "leaf at depth " + std::to_string(depth) + ", others at " + std::to_string(leafDepth_));
      }
      return count;
    }

    std::int64_t total = 0;
    std::vector<std::uint8_t> childFirst;
    for (int i = 1; i <= count; ++i) {
      const std::int32_t child = page->GetRecordNumber(i);
      if (!Claim(child, "tree", number, i)) continue;
      const std::int64_t below = Walk(child, depth + 1, childFirst);
      total += below;
      if (!childFirst.empty() &&
          comparer_->Compare(page->Key(i), childFirst.data(), keySize_) != 0) {
        Report(number, i,
               "key " + Hex(page->Key(i), keySize_) + " differs from the first key " +
                   Hex(childFirst.data(), keySize_) + " of child page " + std::to_string(child));
      }
      if (page->HasKeyCounts() && page->GetLowerKeyEntryCount(i) != below) {
        Report(number, i,
               "key count " + std::to_string(page->GetLowerKeyEntryCount(i)) + " but " +
                   std::to_string(below) + " leaf entries below child page " +
                   std::to_string(child));
      }
    }
    return total;
  }

  void CheckSiblings() {
    for (const std::vector<std::int32_t>& level : levels_) {
      for (std::size_t j = 0; j < level.size(); ++j) {
        const std::int32_t expectedLeft = j > 0 ? level[j - 1] : 0;
        const std::int32_t expectedRight = j + 1 < level.size() ? level[j + 1] : 0;
        TPage* loaded = Load(level[j]);
        if (loaded == nullptr) continue;
        TPinned page(file_, loaded);
        if (page->LeftPageNumber() != expectedLeft) {
          Report(level[j], 0,
                 "left sibling " + std::to_string(page->LeftPageNumber()) + ", expected " +
                     std::to_string(expectedLeft));
        }
        if (page->RightPageNumber() != expectedRight) {
          Report(level[j], 0,
                 "right sibling " + std::to_string(page->RightPageNumber()) + ", expected " +
                     std::to_string(expectedRight));
        }
      }
    }
  }

  // A free chain or data chain linked through the right sibling numbers;
  // true when it ends cleanly.
  bool CheckChain(std::int32_t number, const char* role) {
    std::int32_t from = 0;
    bool sound = true;
    while (number != 0) {
      if (!Claim(number, role, from, 0)) return false;
      TPage* loaded = Load(number);
      if (loaded == nullptr) return false;
      TPinned page(file_, loaded);
      const bool data = std::strcmp(role, "data chain") == 0;
      if (data && page->Type() != ptData) {
        Report(number, 0, "data chain page of type " + std::to_string(page->Type()));
        sound = false;
      }
      if (!data && page->EntryCount() != 0) {
        Report(number, 0, "free page holds " + std::to_string(page->EntryCount()) + " entries");
      }
      from = number;
      number = page->RightPageNumber();
    }
    return sound;
  }

  TIndexFile& file_;
  TIntegrityReport& report_;
  TOwners& owners_;
  int slot_ = 0;
  int keySize_ = 0;
  const TKeyComparer* comparer_ = nullptr;
  std::vector<std::vector<std::int32_t>> levels_;
  std::vector<std::vector<std::uint8_t>> lastKeys_;
  int leafDepth_ = -1;
  std::int64_t leafEntries_ = 0;
};

bool CountsRecords(const TIndexFile& file, int slot) {
  if (slot == kPrimaryIndexSlot) return !file.GetNoPrimaryIndex();
  return slot >= 1 && slot <= file.GetIndexCount();
}

void CheckRecordCount(TIndexFile& file, int slot, std::int64_t entries, TIntegrityReport& report) {
  if (!CountsRecords(file, slot) || file.GetIndexDefinition(slot).Temporary != 0) return;
  if (entries != file.GetActualRecordCount()) {
    report.Problems.push_back({slot, 0, 0,
                               std::to_string(entries) + " keys but " +
                                   std::to_string(file.GetActualRecordCount()) +
                                   " active records"});
  }
}

}  // namespace

std::string TIntegrityProblem::ToString() const {
  std::string text = SlotName(Slot);
  if (Page != 0) text += " page " + std::to_string(Page);
  if (Entry != 0) text += " entry " + std::to_string(Entry);
  return text + ": " + Message;
}

std::string TIntegrityReport::ToString() const {
  std::string text;
  for (const TIntegrityProblem& problem : Problems) text += problem.ToString() + "\n";
  return text;
}

TIntegrityReport CheckIndexIntegrity(TIndexFile& file, int slot) {
  TIntegrityReport report;
  if (slot < 0 || slot >= kIndexSlotCount) {
    report.Problems.push_back({slot, 0, 0, "no such index slot"});
    return report;
  }
  TOwners owners;
  TChecker checker(file, report, owners);
  checker.CheckSlot(slot);
  CheckRecordCount(file, slot, checker.LeafEntries(), report);
  return report;
}

TIntegrityReport CheckIndexFileIntegrity(TIndexFile& file) {
  TIntegrityReport report;
  TOwners owners;
  TChecker checker(file, report, owners);
  std::vector<int> slots;
  if (!file.GetNoPrimaryIndex()) slots.push_back(kPrimaryIndexSlot);
  const int count = std::min(file.GetIndexCount(), kMaxSecondaryIndexes);
  if (file.GetIndexCount() > kMaxSecondaryIndexes) {
    report.Problems.push_back(
        {-1, 0, 0, "index count " + std::to_string(file.GetIndexCount()) + " above 30"});
  }
  for (int slot = 1; slot <= count; ++slot) {
    if (file.GetIndexDefinition(slot).Temporary == 0) slots.push_back(slot);
  }
  slots.push_back(kSysDeletedSlot);
  slots.push_back(kSysTextSlot);
  for (int slot : slots) {
    checker.CheckSlot(slot);
    CheckRecordCount(file, slot, checker.LeafEntries(), report);
  }
  // Pages are never given back to the end of the file, so every page must
  // be in some tree or chain. The scan is bounded by the file's real size
  // so that a damaged page count cannot make it run for long.
  const std::int64_t used = file.GetPhysicalPagesUsed();
  const std::int64_t present = std::max<std::int64_t>(file.GetSize() / kIndexPageSize - 1, 0);
  const std::int64_t scan = std::min(used, std::max<std::int64_t>(present, owners.size()));
  for (std::int64_t number = 1; number <= scan; ++number) {
    if (owners.count(static_cast<std::int32_t>(number)) == 0) {
      report.Problems.push_back({-1, static_cast<std::int32_t>(number), 0,
                                 "page belongs to no index tree, free chain or data chain"});
    }
  }
  return report;
}

void TExpectedIndexEntries::Add(std::span<const std::uint8_t> key, std::int32_t recordNumber) {
  const std::size_t size = static_cast<std::size_t>(std::max(KeySize, 0));
  const std::size_t taken = std::min(key.size(), size);
  Keys.insert(Keys.end(), key.begin(), key.begin() + static_cast<std::ptrdiff_t>(taken));
  if (taken < size) Keys.resize(Keys.size() + (size - taken));
  Records.push_back(recordNumber);
}

void CheckIndexEntries(TIndexFile& file, int slot, std::vector<TExpectedIndexEntry> expected,
                       TIntegrityReport& report) {
  const int keySize = std::min<int>(file.GetKeySize(slot), kMaxKeySize);
  TExpectedIndexEntries flat;
  flat.KeySize = keySize;
  flat.Keys.reserve(expected.size() * static_cast<std::size_t>(keySize));
  flat.Records.reserve(expected.size());
  for (const TExpectedIndexEntry& e : expected) flat.Add(e.Key, e.RecordNumber);
  CheckIndexEntries(file, slot, std::move(flat), report);
}

void CheckIndexEntries(TIndexFile& file, int slot, TExpectedIndexEntries expected,
                       TIntegrityReport& report) {
  const int keySize = std::min<int>(file.GetKeySize(slot), kMaxKeySize);
  const auto stride = static_cast<std::size_t>(keySize);
  const TKeyComparer& comparer = file.GetKeyComparer(slot);
  // Every expected key counts with the index's key size: cut, or padded
  // with zeros.
  if (expected.KeySize != keySize) {
    TExpectedIndexEntries resized;
    resized.KeySize = keySize;
    const auto from = static_cast<std::size_t>(std::max(expected.KeySize, 0));
    for (std::size_t i = 0; i < expected.Size(); ++i) {
      resized.Add(std::span(expected.Keys).subspan(i * from, from), expected.Records[i]);
    }
    expected = std::move(resized);
  }

  const auto expectedKey = [&](std::size_t j) { return expected.Keys.data() + j * stride; };
  const std::int64_t bound = std::int64_t{file.GetPhysicalPagesUsed()} * kPageDataSize;

  // A sound index holds exactly the expected entries, in strictly ascending
  // key order. Then sorting both lists would pair every entry with its own
  // and find nothing, so that is shown first without sorting, or keeping,
  // anything: one walk of the leaf level in which each entry must be above
  // the one before it and equal the expected entry of its record, every
  // expected entry taken once. Anything else, a walk that fails included,
  // gets the full comparison below, which walks the leaves again.
  // The walk goes along the leaves by their right links, as the steps of
  // the full comparison do, and reads each entry where the page holds it.
  // Whatever a step would refuse (a link to a page that is no leaf or is
  // empty, a page that cannot be read) or a key of another length than the
  // index's ends it with false.
  const auto agrees = [&] {
    const bool recordsAscend = std::adjacent_find(expected.Records.begin(), expected.Records.end(),
                                                  std::greater_equal<>()) == expected.Records.end();
    if (!recordsAscend) return false;
    const std::size_t records = expected.Size();
    const std::int32_t first = records > 0 ? expected.Records[0] : 0;
    std::vector<bool> taken(records);
    const std::uint8_t* previous = nullptr;
    // The previous key stays readable while the page after it is read.
    std::vector<std::uint8_t> previousCopy(stride);
    std::size_t count = 0;
    try {
      TIndexPosition at;
      if (!file.GetFirstPosition(slot, at)) return count == expected.Size();
      for (std::int32_t number = at.PageNumber; number != 0;) {
        TPinned page(file, file.GetPage(slot, number));
        const int entries = page->EntryCount();
        if (!page->IsLeaf() || entries == 0 || page->KeySize() != keySize) return false;
        for (int entry = 1; entry <= entries; ++entry) {
          if (static_cast<std::int64_t>(count) > bound) return false;
          const std::uint8_t* key = page->Key(entry);
          const std::int32_t record = page->GetRecordNumber(entry);
          if (count > 0 && comparer.Compare(previous, key, keySize) >= 0) return false;
          // Without deleted slots record n is entry n - first; otherwise
          // it is searched for.
          std::size_t j = static_cast<std::size_t>(record) - first;
          if (record < first || j >= records || expected.Records[j] != record) {
            const auto match =
                std::lower_bound(expected.Records.begin(), expected.Records.end(), record);
            if (match == expected.Records.end() || *match != record) return false;
            j = static_cast<std::size_t>(match - expected.Records.begin());
          }
          // Equal bytes compare equal under any order; the order is asked
          // only when they differ.
          if (taken[j] || (std::memcmp(key, expectedKey(j), stride) != 0 &&
                           comparer.Compare(key, expectedKey(j), keySize) != 0)) {
            return false;
          }
          taken[j] = true;
          ++count;
          previous = key;
        }
        std::memcpy(previousCopy.data(), previous, stride);
        previous = previousCopy.data();
        number = page->RightPageNumber();
      }
    } catch (const EEngineError&) {
      return false;
    }
    return count == expected.Size();
  };
  if (agrees()) return;

  // The leaf level in key order, flat as well.
  std::vector<std::uint8_t> foundKeys;
  struct TFoundAt {
    std::int32_t record;
    std::int32_t page;
    int entry;
  };
  std::vector<TFoundAt> found;
  TIndexPosition position;
  try {
    if (file.GetFirstPosition(slot, position)) {
      // One entry per step; the bound stops a loop of sibling links.
      do {
        TFoundAt entry{0, position.PageNumber, position.Entry};
        foundKeys.resize(foundKeys.size() + stride);
        file.ReadPosition(slot, position, foundKeys.data() + foundKeys.size() - stride,
                          &entry.record);
        found.push_back(entry);
      } while (static_cast<std::int64_t>(found.size()) <= bound &&
               file.StepPosition(slot, position, 1));
    }
  } catch (const EEngineError& error) {
    report.Problems.push_back({slot, position.PageNumber, position.Entry,
                               std::string("leaf level cannot be walked: ") + error.what()});
    return;
  }
  const auto foundKey = [&](std::size_t i) { return foundKeys.data() + i * stride; };

  // Both lists sorted by key, equal keys in their order of arrival.
  const auto sortedOrder = [&](std::size_t count, const auto& keyOf) {
    std::vector<std::size_t> order(count);
    for (std::size_t k = 0; k < count; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return comparer.Compare(keyOf(a), keyOf(b), keySize) < 0;
    });
    return order;
  };
  const std::vector<std::size_t> foundOrder = sortedOrder(found.size(), foundKey);
  const std::vector<std::size_t> expectedOrder = sortedOrder(expected.Size(), expectedKey);

  std::size_t i = 0;
  std::size_t j = 0;
  while (i < found.size() || j < expected.Size()) {
    const std::size_t f = i < found.size() ? foundOrder[i] : 0;
    const std::size_t e = j < expected.Size() ? expectedOrder[j] : 0;
    const int order = i == found.size() ? 1
                      : j == expected.Size()
                          ? -1
                          : comparer.Compare(foundKey(f), expectedKey(e), keySize);
    if (order < 0) {
      report.Problems.push_back({slot, found[f].page, found[f].entry,
                                 "key " + Hex(foundKey(f), keySize) + " of record " +
                                     std::to_string(found[f].record) + " has no record"});
      ++i;
    } else if (order > 0) {
      report.Problems.push_back({slot, 0, 0,
                                 "key " + Hex(expectedKey(e), keySize) + " of record " +
                                     std::to_string(expected.Records[e]) + " is missing"});
      ++j;
    } else {
      if (found[f].record != expected.Records[e]) {
        report.Problems.push_back({slot, found[f].page, found[f].entry,
                                   "key " + Hex(foundKey(f), keySize) + " filed under record " +
                                       std::to_string(found[f].record) + ", expected record " +
                                       std::to_string(expected.Records[e])});
      }
      ++i;
      ++j;
    }
  }
}

}  // namespace horvane::engine
