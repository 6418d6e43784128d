// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The B+tree algorithms of TIndexFile: inserting and removing keys with
// splits, merges and redistribution, exact searches and positioning.
//
// A descent records, per level, the page taken and the entry position in
// it (path_). Parents are reached again through that path rather than
// through pointers, so that no page object is held longer than its pin.

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/public/EngineError.h"
#include "engine/storage/IndexFile.h"

namespace horvane::engine {

// Unpins a page when the scope ends, also when an error passes.
class TIndexFile::TPin {
 public:
  // Takes over one pin of `page`, which the destructor hands back through PutPage; the copy
  // operations are deleted, so no second object can hand the same pin back.
  TPin(TIndexFile& file, TPage* page) : file_(file), page_(page) {}
  ~TPin() { file_.PutPage(page_); }
  TPin(const TPin&) = delete;
  TPin& operator=(const TPin&) = delete;
  TPage* operator->() const { return page_; }
  TPage& operator*() const { return *page_; }
  TPage* get() const { return page_; }

 private:
  // The file whose PutPage the destructor calls; the pin must not outlive it.
  TIndexFile& file_;
  TPage* page_;
};

namespace {

// The whole key count below a page, clamped to the 32-bit maximum so that a larger total is stored
// as that maximum rather than wrapping when it is written into a branch entry.
std::int32_t Total(const TPage& page) {
  const std::int64_t total = page.GetTotalLowerKeyEntryCount();
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Walks from the root to a leaf, storing in path_ the page and chosen entry of each level, and
// returns the leaf's level with the scan result in `leafPosition`. For an insert that result is
// the entry after which the key goes; for a search callers compare the key at that entry
// themselves. `keysBefore`, when given, sums GetPageKeyCount of each chosen child and becomes -1
// for good once a branch without key counts is met.
int TIndexFile::DescendTo(int slot, const std::uint8_t* key, bool forInsert, int& leafPosition,
                          std::int64_t* keysBefore) {
  const TKeyComparer& comparer = GetKeyComparer(slot);
  const int keySize = GetKeySize(slot);
  std::int32_t number = GetRootPageNumber(slot);
  if (keysBefore != nullptr) *keysBefore = 0;
  // kMaxLevels bounds the walk, so a cycle of child links or a tree deeper than that ends in the
  // Raise below.
  for (int level = 0; level < kMaxLevels; ++level) {
    TPin page(*this, GetPage(slot, number));
    // Only the top page may carry a root type, and no page of a tree is
    // empty; anything else is damage.
    if (page->EntryCount() == 0 || page->Type() > ptRootLeaf || (level == 0) != page->IsRoot()) {
      Raise(kIndexPagesCorrupt);
    }
    // Only the top kHintLevels levels keep a hint: when the previous descent of this slot passed
    // the same page, its entry position is where the scan starts.
    TPathLevel* last = level < kHintLevels ? &lastPath_[slot][level] : nullptr;
    const int hint = last != nullptr && last->page == number ? last->position : 0;
    const int p = forInsert ? page->InsertScan(key, keySize, comparer, hint)
                            : page->SearchScan(key, keySize, comparer, hint);
    if (page->IsLeaf()) {
      path_[level] = {number, p};
      if (last != nullptr) *last = path_[level];
      leafPosition = p;
      return level;
    }
    // A key below the first branch key still belongs to child 1, so a scan result of 0 is raised
    // to 1.
    const int child = std::max(p, 1);
    if (last != nullptr) *last = {number, child};
    if (keysBefore != nullptr && *keysBefore >= 0) {
      *keysBefore = page->HasKeyCounts() ? *keysBefore + page->GetPageKeyCount(child) : -1;
    }
    // An insertion cannot fail once the leaf is found, so the counts of the
    // path are raised on the way down.
    if (forInsert && page->HasKeyCounts()) {
      page->SetLowerKeyEntryCount(child, WrappingAdd(page->GetLowerKeyEntryCount(child), 1));
    }
    path_[level] = {number, child};
    number = page->GetRecordNumber(child);
  }
  Raise(kIndexPagesCorrupt);
}

// After the first key of the page at `level` changes, rewrites the separator for it in each
// ancestor on path_. It goes up only while the entry just rewritten is the parent's first: a leaf
// that is child 1 of a parent that is child 3 of the grandparent updates the parent's entry 1,
// then the grandparent's entry 3, and stops there.
void TIndexFile::UpdateUpperIndexKeys(int slot, int level, const std::uint8_t* key) {
  for (int l = level - 1; l >= 0; --l) {
    TPin parent(*this, GetPage(slot, path_[l].page));
    parent->UpdateKeyEntry(path_[l].position, key);
    if (path_[l].position != 1) break;
  }
}

// Inserts `key` for `recordNumber`, growing a root leaf when the slot is empty. `inserted`, when
// given, receives the new entry's page, entry and 1-based logical number, or stays empty when that
// place cannot be told cheaply and safely.
void TIndexFile::AddIndexKey(int slot, const std::uint8_t* key, std::int32_t recordNumber,
                             TIndexPosition* inserted) {
  CheckSlot(slot);
  // Cleared first, so every early return leaves a caller with an empty position rather than a
  // stale one.
  if (inserted != nullptr) *inserted = TIndexPosition{};
  if (GetRootPageNumber(slot) == 0) {
    TPin page(*this, GetNextFreePage(slot));
    page->SetType(ptRootLeaf);
    page->InsertKeyEntry(1, key, recordNumber, 0);
    SetRootPageNumber(slot, page->PageNumber());
    if (inserted != nullptr) *inserted = {page->PageNumber(), 1, 1};
    return;
  }
  int position = 0;
  // Stays -1 when no position is wanted, because then DescendTo is given no counter and placeKnown
  // is false.
  std::int64_t before = -1;
  const int leafLevel =
      DescendTo(slot, key, true, position, inserted != nullptr ? &before : nullptr);
  TPin leaf(*this, GetPage(slot, path_[leafLevel].page));
  // The entry is where a search for its key would land only when nothing
  // before it holds the same key: a search finds the first equal key. A
  // key that goes first on a leaf with leaves to its left is left to the
  // search as well.
  const int keySize = GetKeySize(slot);
  // Example: the key lands after entry 4 of a leaf; if entry 4 compares equal to it, a later
  // search would stop at entry 4 or earlier, so no position is given.
  const bool placeKnown =
      inserted != nullptr && before >= 0 &&
      (position == 0 ? leaf->LeftPageNumber() == 0
                     : GetKeyComparer(slot).Compare(leaf->Key(position), key, keySize) < 0);
  // Leaf entries carry no key count, hence the 0.
  leaf->InsertKeyEntry(position + 1, key, recordNumber, 0);
  // The next key of a run of ascending inserts then starts its scan right after this one.
  path_[leafLevel].position = position + 1;
  // The next key of a run goes right after this one.
  if (leafLevel < kHintLevels) lastPath_[slot][leafLevel].position = position + 1;
  // A new first key of a non-root leaf changes the separators that lead to it.
  if (position == 0 && leafLevel > 0) UpdateUpperIndexKeys(slot, leafLevel, key);
  if (leaf->PageDataOverflowed()) SplitPage(slot, leaf.get(), leafLevel);
  if (!placeKnown) return;

  // A split keeps the order of the leaf's entries across the leaf and its
  // new right sibling.
  int entry = position + 1;
  std::int32_t pageNumber = leaf->PageNumber();
  // After a split the leaf keeps its leading entries and its new right sibling holds the rest.
  // Example: 9 entries, 4 moved, 5 kept; the new key at entry 7 is then entry 2 of the right
  // sibling.
  if (entry > leaf->EntryCount()) {
    entry -= leaf->EntryCount();
    pageNumber = leaf->RightPageNumber();
    if (pageNumber == 0) return;
  }
  // The entry is confirmed by its bytes and record number before it is reported; a byte-based
  // shift of a compressed leaf may have moved it elsewhere.
  TPin holder(*this, GetPage(slot, pageNumber));
  if (!holder->IsLeaf() || entry > holder->EntryCount() ||
      std::memcmp(holder->Key(entry), key, static_cast<std::size_t>(keySize)) != 0 ||
      holder->GetRecordNumber(entry) != recordNumber) {
    return;
  }
  *inserted = {pageNumber, entry, before + position + 1};
}

// Moves the upper count / 2 entries of an overflowing page into a new page linked to its right,
// then files the new page in the parent, splitting upward as far as overflow goes. Example: 9
// entries move entries 6..9 to the new page, and the old page keeps 5.
void TIndexFile::SplitPage(int slot, TPage* page, int level) {
  const int count = page->EntryCount();
  const int moved = count / 2;
  const bool wasRoot = page->IsRoot();
  // The type is taken before the page loses its root type, so that both halves of a split root
  // become plain pages of the same kind.
  const std::uint8_t type = page->IsBranch() ? ptBranch : ptLeaf;

  TPin fresh(*this, GetNextFreePage(slot));
  page->SetType(type);
  fresh->SetType(type);
  page->MoveEntriesTo(*fresh, count - moved + 1, moved, 1);

  // The new page slots in between the page and its old right neighbour, whose left link is updated
  // to point at it.
  fresh->SetLeftPageNumber(page->PageNumber());
  fresh->SetRightPageNumber(page->RightPageNumber());
  if (page->RightPageNumber() != 0) {
    TPin right(*this, GetPage(slot, page->RightPageNumber()));
    right->SetLeftPageNumber(fresh->PageNumber());
  }
  page->SetRightPageNumber(fresh->PageNumber());

  // Entries are shifted one at a time between the two halves until each compressed size fits the
  // data area; a single entry that still does not fit means damage.
  if (page->IsCompressedLeaf()) {
    // Halving by entries may still leave one side over the byte limit.
    while (page->CompressedSize() > kPageDataSize && page->EntryCount() > 1) {
      page->MoveEntriesTo(*fresh, page->EntryCount(), 1, 1);
    }
    while (fresh->CompressedSize() > kPageDataSize && fresh->EntryCount() > 1) {
      fresh->MoveEntriesTo(*page, 1, 1, page->EntryCount() + 1);
    }
    if (page->CompressedSize() > kPageDataSize || fresh->CompressedSize() > kPageDataSize) {
      Raise(kIndexPagesCorrupt);
    }
  }

  // A split root gains a new root branch above it, with one entry for each half and each half's
  // key count, so the tree grows by one level.
  if (wasRoot) {
    if (level != 0) Raise(kTableFull);
    TPin root(*this, GetNextFreePage(slot));
    root->SetType(ptRootBranch);
    root->InsertKeyEntry(1, page->Key(1), page->PageNumber(), Total(*page));
    root->InsertKeyEntry(2, fresh->Key(1), fresh->PageNumber(), Total(*fresh));
    SetRootPageNumber(slot, root->PageNumber());
    return;
  }
  TPin parent(*this, GetPage(slot, path_[level - 1].page));
  const int position = path_[level - 1].position;
  // DescendTo already raised this count for the new key; it is reset to what stays on the page,
  // and the new page's entry carries the rest, so the parent's sum is unchanged.
  if (parent->HasKeyCounts()) parent->SetLowerKeyEntryCount(position, Total(*page));
  parent->InsertKeyEntry(position + 1, fresh->Key(1), fresh->PageNumber(), Total(*fresh));
  // path_ still holds the grandparent, so the recursive split finds its parent the same way.
  if (parent->PageDataOverflowed()) SplitPage(slot, parent.get(), level - 1);
}

// Removes `key` from the slot; a missing key or an empty tree raises kIndexPagesCorrupt before any
// page is changed.
void TIndexFile::RemoveIndexKey(int slot, const std::uint8_t* key) {
  CheckSlot(slot);
  if (GetRootPageNumber(slot) == 0) Raise(kIndexPagesCorrupt);
  int position = 0;
  const int leafLevel = DescendTo(slot, key, false, position);
  TPin leaf(*this, GetPage(slot, path_[leafLevel].page));
  // Nothing changes before the key is known to be there.
  if (GetKeyComparer(slot).Compare(leaf->Key(position), key, GetKeySize(slot)) != 0) {
    Raise(kIndexPagesCorrupt);
  }
  // Each branch on the path loses one from the count of the child that was taken.
  for (int l = 0; l < leafLevel; ++l) {
    TPin parent(*this, GetPage(slot, path_[l].page));
    if (parent->HasKeyCounts()) {
      parent->SetLowerKeyEntryCount(
          path_[l].position, WrappingAdd(parent->GetLowerKeyEntryCount(path_[l].position), -1));
    }
  }
  leaf->DeleteKeyEntry(position);
  // A new first key goes up as separators; an emptied leaf is left to Rebalance.
  if (leaf->EntryCount() > 0 && position == 1 && leafLevel > 0) {
    UpdateUpperIndexKeys(slot, leafLevel, leaf->Key(1));
  }
  Rebalance(slot, leaf.get(), leafLevel);
}

// Points the neighbours of `page` at each other so that it drops out of its level's list; the
// page's own links are left as they are.
void TIndexFile::UnlinkPage(int slot, TPage* page) {
  const std::int32_t left = page->LeftPageNumber();
  const std::int32_t right = page->RightPageNumber();
  if (left != 0) {
    TPin leftPage(*this, GetPage(slot, left));
    leftPage->SetRightPageNumber(right);
  }
  if (right != 0) {
    TPin rightPage(*this, GetPage(slot, right));
    rightPage->SetLeftPageNumber(left);
  }
}

// Deletes the parent's entry for the page at `level` (the entry recorded in path_), fixes the
// separators above when that was the first entry, and rebalances the parent, which can climb to
// the root.
void TIndexFile::RemoveFromParent(int slot, int level) {
  TPin parent(*this, GetPage(slot, path_[level - 1].page));
  const int position = path_[level - 1].position;
  parent->DeleteKeyEntry(position);
  if (position == 1 && parent->EntryCount() > 0 && level - 1 > 0) {
    UpdateUpperIndexKeys(slot, level - 1, parent->Key(1));
  }
  Rebalance(slot, parent.get(), level - 1);
}

// Restores the fill rules after a removal. At the root an empty leaf frees the whole tree (root
// number 0), and a branch with a single child hands the root role to that child, so the tree loses
// a level. Lower pages are merged with or refilled from a sibling under the same parent.
void TIndexFile::Rebalance(int slot, TPage* page, int level) {
  if (level == 0) {
    if (page->IsLeaf() && page->EntryCount() == 0) {
      SetNextFreePage(slot, page);
      SetRootPageNumber(slot, 0);
    } else if (page->IsBranch() && page->EntryCount() == 1) {
      const std::int32_t childNumber = page->GetRecordNumber(1);
      if (childNumber == page->PageNumber()) Raise(kIndexPagesCorrupt);
      TPin child(*this, GetPage(slot, childNumber));
      // The promoted child becomes the only page of its level, so it takes a root type and its
      // sibling links are cleared.
      child->SetType(child->IsLeaf() ? ptRootLeaf : ptRootBranch);
      child->SetLeftPageNumber(0);
      child->SetRightPageNumber(0);
      SetRootPageNumber(slot, childNumber);
      SetNextFreePage(slot, page);
    }
    return;
  }

  // Compressed leaves have no entry minimum: they go only when empty.
  if (page->IsCompressedLeaf()) {
    if (page->EntryCount() > 0) return;
    UnlinkPage(slot, page);
    SetNextFreePage(slot, page);
    RemoveFromParent(slot, level);
    return;
  }
  if (!page->PageDataUnderflowed()) return;

  TPin parent(*this, GetPage(slot, path_[level - 1].page));
  const int position = path_[level - 1].position;
  const int capacity = page->GetMaximumKeyEntries();
  // The left sibling is used whenever the page is not the parent's first child; a first child
  // turns to its right sibling.
  const bool useLeft = position == parent->EntryCount() || position != 1;

  if (useLeft) {
    const std::int32_t leftNumber = page->LeftPageNumber();
    // The left sibling must be the child just before this one in the same parent, and neither the
    // page itself nor the parent; damaged links raise here instead of corrupting further.
    if (position < 2 || leftNumber == 0 || parent->GetRecordNumber(position - 1) != leftNumber ||
        leftNumber == page->PageNumber() || leftNumber == parent->PageNumber()) {
      Raise(kIndexPagesCorrupt);
    }
    TPin left(*this, GetPage(slot, leftNumber));
    if (left->Type() != page->Type()) Raise(kIndexPagesCorrupt);
    // Merge: all entries move to the end of the left page, the emptied page is freed, and its
    // parent entry is removed.
    if (left->EntryCount() + page->EntryCount() < capacity) {
      page->MoveEntriesTo(*left, 1, page->EntryCount(), left->EntryCount() + 1);
      UnlinkPage(slot, page);
      SetNextFreePage(slot, page);
      if (parent->HasKeyCounts()) parent->SetLowerKeyEntryCount(position - 1, Total(*left));
      RemoveFromParent(slot, level);
    } else {
      // Redistribution splits the combined entries, the left page keeping the larger half.
      // Example: left 10 and page 3 give 13, leftKeeps 7, so left entries 8..10 move to the front
      // of the page, which then holds 6.
      const int combined = left->EntryCount() + page->EntryCount();
      const int leftKeeps = (combined + 1) / 2;
      if (left->EntryCount() > leftKeeps) {
        left->MoveEntriesTo(*page, leftKeeps + 1, left->EntryCount() - leftKeeps, 1);
      } else if (left->EntryCount() < leftKeeps) {
        page->MoveEntriesTo(*left, 1, leftKeeps - left->EntryCount(), left->EntryCount() + 1);
      }
      // The page's first key may have changed. Its position here is at least 2, so the parent's
      // own first key is untouched and nothing above needs rewriting.
      parent->UpdateKeyEntry(position, page->Key(1));
      if (parent->HasKeyCounts()) {
        parent->SetLowerKeyEntryCount(position - 1, Total(*left));
        parent->SetLowerKeyEntryCount(position, Total(*page));
      }
    }
    return;
  }

  // Here the page is the parent's first child; its right sibling must be the parent's second
  // child.
  const std::int32_t rightNumber = page->RightPageNumber();
  if (position + 1 > parent->EntryCount() || rightNumber == 0 ||
      parent->GetRecordNumber(position + 1) != rightNumber || rightNumber == page->PageNumber() ||
      rightNumber == parent->PageNumber()) {
    Raise(kIndexPagesCorrupt);
  }
  TPin right(*this, GetPage(slot, rightNumber));
  if (right->Type() != page->Type()) Raise(kIndexPagesCorrupt);
  // Merge into the front of the right page. The right page's separator takes the page's old first
  // key before the page's entry is removed, so entry 1 of the parent keeps the same key.
  if (page->EntryCount() + right->EntryCount() < capacity) {
    page->MoveEntriesTo(*right, 1, page->EntryCount(), 1);
    UnlinkPage(slot, page);
    SetNextFreePage(slot, page);
    parent->UpdateKeyEntry(position + 1, right->Key(1));
    if (parent->HasKeyCounts()) parent->SetLowerKeyEntryCount(position + 1, Total(*right));
    RemoveFromParent(slot, level);
  } else {
    // The page keeps combined / 2 entries. Example: page 3 and right 10 give 13, so the page keeps
    // 6 and takes the first 3 entries of the right page; only the right page's first key changes.
    const int combined = page->EntryCount() + right->EntryCount();
    const int pageKeeps = combined / 2;
    if (page->EntryCount() < pageKeeps) {
      right->MoveEntriesTo(*page, 1, pageKeeps - page->EntryCount(), page->EntryCount() + 1);
    } else if (page->EntryCount() > pageKeeps) {
      page->MoveEntriesTo(*right, pageKeeps + 1, page->EntryCount() - pageKeeps, 1);
    }
    parent->UpdateKeyEntry(position + 1, right->Key(1));
    if (parent->HasKeyCounts()) {
      parent->SetLowerKeyEntryCount(position, Total(*page));
      parent->SetLowerKeyEntryCount(position + 1, Total(*right));
    }
  }
}

// A changed key is a removal followed by an insertion, so it is filed where the new key sorts.
void TIndexFile::UpdateIndexKey(int slot, const std::uint8_t* oldKey, const std::uint8_t* newKey,
                                std::int32_t recordNumber) {
  RemoveIndexKey(slot, oldKey);
  AddIndexKey(slot, newKey, recordNumber);
}

// Follows the last child of every level to the rightmost leaf and answers true when that leaf has
// no right sibling and its last key sorts below `key`. Any damage answers false and is left to the
// full search to report.
bool TIndexFile::KeyBeyondLast(int slot, const std::uint8_t* key) {
  std::int32_t number = GetRootPageNumber(slot);
  for (int level = 0; level < kMaxLevels; ++level) {
    TPin page(*this, GetPage(slot, number));
    const int count = page->EntryCount();
    // Anything unexpected is left to the full search, which reports it.
    if (count == 0 || page->Type() > ptRootLeaf || (level == 0) != page->IsRoot()) return false;
    if (page->IsLeaf()) {
      return page->RightPageNumber() == 0 &&
             GetKeyComparer(slot).Compare(page->Key(count), key, GetKeySize(slot)) < 0;
    }
    number = page->GetRecordNumber(count);
  }
  return false;
}

// Exact lookup over the full key size; `recordNumber`, when given, receives the record number of
// the entry found.
bool TIndexFile::SearchIndexKeys(int slot, const std::uint8_t* key, std::int32_t* recordNumber) {
  CheckSlot(slot);
  if (GetRootPageNumber(slot) == 0) return false;
  // Appends (an autoincrement key, say) look for a key above every key of
  // the index: the right edge of the tree tells without a search.
  if (KeyBeyondLast(slot, key)) return false;
  int position = 0;
  const int leafLevel = DescendTo(slot, key, false, position);
  TPin leaf(*this, GetPage(slot, path_[leafLevel].page));
  if (GetKeyComparer(slot).Compare(leaf->Key(position), key, GetKeySize(slot)) != 0) return false;
  if (recordNumber != nullptr) *recordNumber = leaf->GetRecordNumber(position);
  return true;
}

// True only when the key is found and it is filed under `recordNumber`.
bool TIndexFile::VerifyIndexKey(int slot, const std::uint8_t* key, std::int32_t recordNumber) {
  std::int32_t found = 0;
  return SearchIndexKeys(slot, key, &found) && found == recordNumber;
}

// --- positions ---------------------------------------------------------------

std::int32_t TIndexFile::FirstLeaf(int slot) {
  // Follows child 1 down from the root to the leftmost leaf.
  std::int32_t number = GetRootPageNumber(slot);
  for (int level = 0; level < kMaxLevels; ++level) {
    TPin page(*this, GetPage(slot, number));
    if (page->EntryCount() == 0 || page->Type() > ptRootLeaf) Raise(kIndexPagesCorrupt);
    if (page->IsLeaf()) return number;
    number = page->GetRecordNumber(1);
  }
  Raise(kIndexPagesCorrupt);
}

// Counts the keys before a leaf by walking its left siblings and summing their entry counts. It
// serves trees without key counts and takes one page read per leaf to its left.
std::int64_t TIndexFile::KeysBeforeLeaf(int slot, std::int32_t leafNumber) {
  std::int64_t before = 0;
  std::int32_t number = leafNumber;
  // Bounded by the file's pages so that a cycle of sibling links ends.
  for (std::int32_t steps = 0; steps <= GetPhysicalPagesUsed(); ++steps) {
    TPin page(*this, GetPage(slot, number));
    if (number != leafNumber) before += page->EntryCount();
    number = page->LeftPageNumber();
    if (number == 0) return before;
  }
  Raise(kIndexPagesCorrupt);
}

// A root leaf or a counted root branch holds the total directly; otherwise the logical number of
// the last entry is the count, found by walking the leaves.
std::int64_t TIndexFile::GetKeyCount(int slot) {
  CheckSlot(slot);
  if (GetRootPageNumber(slot) == 0) return 0;
  TPin root(*this, GetRootPage(slot));
  if (root->IsLeaf() || root->HasKeyCounts()) return root->GetTotalLowerKeyEntryCount();
  TIndexPosition last;
  return GetLastPosition(slot, last) ? last.LogicalNumber : 0;
}

bool TIndexFile::GetFirstPosition(int slot, TIndexPosition& position) {
  CheckSlot(slot);
  if (GetRootPageNumber(slot) == 0) return false;
  position = {FirstLeaf(slot), 1, 1};
  return true;
}

// Follows the last child down the right edge, adding the keys of the children before it at each
// level. Example: counts 5, 4 and 6 at the root add 9, and a last leaf of 6 entries gives logical
// number 15. Once a branch has no counts, the leaf's left siblings are counted instead.
bool TIndexFile::GetLastPosition(int slot, TIndexPosition& position) {
  CheckSlot(slot);
  std::int32_t number = GetRootPageNumber(slot);
  if (number == 0) return false;
  std::int64_t before = 0;
  bool counted = true;
  for (int level = 0; level < kMaxLevels; ++level) {
    TPin page(*this, GetPage(slot, number));
    const int count = page->EntryCount();
    if (count == 0 || page->Type() > ptRootLeaf) Raise(kIndexPagesCorrupt);
    if (page->IsLeaf()) {
      if (!counted) before = KeysBeforeLeaf(slot, number);
      position = {number, count, before + count};
      return true;
    }
    if (!page->HasKeyCounts()) counted = false;
    before += page->GetPageKeyCount(count);
    number = page->GetRecordNumber(count);
  }
  Raise(kIndexPagesCorrupt);
}

bool TIndexFile::FindKeyPosition(int slot, const std::uint8_t* key, int length,
                                 TIndexPosition& position) {
  return FindAndReadKeyPosition(slot, key, length, position, nullptr, nullptr);
}

// Finds the first entry that FindScan places at or after the first `length` bytes of `key`, its
// length clamped to 0..key size, with its page, entry and logical number. It optionally copies
// that entry's key and record number. A result past the end of a leaf is the first entry of the
// right sibling; false means the key sorts after every entry.
bool TIndexFile::FindAndReadKeyPosition(int slot, const std::uint8_t* key, int length,
                                        TIndexPosition& position, std::uint8_t* entryKey,
                                        std::int32_t* recordNumber) {
  CheckSlot(slot);
  std::int32_t number = GetRootPageNumber(slot);
  if (number == 0) return false;
  const TKeyComparer& comparer = GetKeyComparer(slot);
  length = std::clamp(length, 0, GetKeySize(slot));
  std::int64_t before = 0;
  bool counted = true;
  TKeySpan span;
  for (int level = 0; level < kMaxLevels; ++level) {
    TPin page(*this, GetPage(slot, number));
    const int count = page->EntryCount();
    if (count == 0 || page->Type() > ptRootLeaf) Raise(kIndexPagesCorrupt);
    const int first = page->FindScan(key, length, comparer, &span);
    if (page->IsLeaf()) {
      if (!counted) before = KeysBeforeLeaf(slot, number);
      if (first <= count) {
        position = {number, first, before + first};
        if (entryKey != nullptr) std::copy_n(page->Key(first), page->KeySize(), entryKey);
        if (recordNumber != nullptr) *recordNumber = page->GetRecordNumber(first);
        return true;
      }
      const std::int32_t right = page->RightPageNumber();
      if (right == 0) return false;
      position = {right, 1, before + count + 1};
      if (entryKey != nullptr || recordNumber != nullptr) {
        ReadPosition(slot, position, entryKey, recordNumber);
      }
      return true;
    }
    // Keys equal to a partial key may begin in the child before the first
    // branch key that is not less.
    const int child = std::max(first - 1, 1);
    if (!page->HasKeyCounts()) counted = false;
    before += page->GetPageKeyCount(child);
    number = page->GetRecordNumber(child);
    // The key span of the chosen child is passed down for the scan one level lower.
    span = page->ChildSpan(child, length, comparer);
  }
  Raise(kIndexPagesCorrupt);
}

// Finds the entry with 1-based logical number `target`. Example: child counts 5, 4 and 6 with
// target 8 pass child 1 (8 > 5, so 3 remain) and stop in child 2 at its entry 3. The last child is
// taken without a test, and a leaf shorter than what remains raises.
bool TIndexFile::GetPositionByNumber(int slot, std::int64_t target, TIndexPosition& position) {
  CheckSlot(slot);
  if (target < 1 || GetRootPageNumber(slot) == 0) return false;
  TPin root(*this, GetRootPage(slot));
  if (root->IsBranch() && !root->HasKeyCounts()) {
    // Without key counts the leaf level is walked.
    std::int32_t number = FirstLeaf(slot);
    std::int64_t remaining = target;
    // Bounded by the file's pages so that a cycle of right links ends; false when the leaves hold
    // fewer than `target` keys.
    for (std::int32_t steps = 0; steps <= GetPhysicalPagesUsed() && number != 0; ++steps) {
      TPin page(*this, GetPage(slot, number));
      if (remaining <= page->EntryCount()) {
        position = {number, static_cast<int>(remaining), target};
        return true;
      }
      remaining -= page->EntryCount();
      number = page->RightPageNumber();
    }
    return false;
  }
  // A number above the root's total has no entry.
  if (target > root->GetTotalLowerKeyEntryCount()) return false;
  std::int32_t number = root->PageNumber();
  std::int64_t remaining = target;
  for (int level = 0; level < kMaxLevels; ++level) {
    TPin page(*this, GetPage(slot, number));
    const int count = page->EntryCount();
    if (count == 0 || page->Type() > ptRootLeaf) Raise(kIndexPagesCorrupt);
    if (page->IsLeaf()) {
      if (remaining > count) Raise(kIndexPagesCorrupt);
      position = {number, static_cast<int>(remaining), target};
      return true;
    }
    int child = 1;
    while (child < count && remaining > page->GetLowerKeyEntryCount(child)) {
      remaining -= page->GetLowerKeyEntryCount(child);
      ++child;
    }
    number = page->GetRecordNumber(child);
  }
  Raise(kIndexPagesCorrupt);
}

// Moves `position` one entry forward (direction > 0) or back (otherwise), going over to the
// adjacent leaf at a page edge. False at either end of the index, with `position` left unchanged.
// The logical number moves by one with it.
bool TIndexFile::StepPosition(int slot, TIndexPosition& position, int direction) {
  CheckSlot(slot);
  TPin page(*this, GetPage(slot, position.PageNumber));
  if (!page->IsLeaf() || position.Entry < 1 || position.Entry > page->EntryCount()) {
    Raise(kIndexPagesCorrupt);
  }
  if (direction > 0 && position.Entry < page->EntryCount()) {
    ++position.Entry;
    ++position.LogicalNumber;
    return true;
  }
  if (direction <= 0 && position.Entry > 1) {
    --position.Entry;
    --position.LogicalNumber;
    return true;
  }
  const std::int32_t next = direction > 0 ? page->RightPageNumber() : page->LeftPageNumber();
  if (next == 0) return false;
  TPin sibling(*this, GetPage(slot, next));
  if (!sibling->IsLeaf() || sibling->EntryCount() == 0) Raise(kIndexPagesCorrupt);
  position.PageNumber = next;
  position.Entry = direction > 0 ? 1 : sibling->EntryCount();
  position.LogicalNumber += direction > 0 ? 1 : -1;
  return true;
}

// StepPosition followed by ReadPosition, but a step that stays on the page reads from the page
// already pinned, avoiding a second fetch.
bool TIndexFile::StepAndReadPosition(int slot, TIndexPosition& position, int direction,
                                     std::uint8_t* key, std::int32_t* recordNumber) {
  CheckSlot(slot);
  TPin page(*this, GetPage(slot, position.PageNumber));
  if (!page->IsLeaf() || position.Entry < 1 || position.Entry > page->EntryCount()) {
    Raise(kIndexPagesCorrupt);
  }
  const bool onPage = direction > 0 ? position.Entry < page->EntryCount() : position.Entry > 1;
  if (!onPage) {
    // Onto a sibling page: the two calls, as a walk made them.
    if (!StepPosition(slot, position, direction)) return false;
    ReadPosition(slot, position, key, recordNumber);
    return true;
  }
  position.Entry += direction > 0 ? 1 : -1;
  position.LogicalNumber += direction > 0 ? 1 : -1;
  if (key != nullptr) std::copy_n(page->Key(position.Entry), page->KeySize(), key);
  if (recordNumber != nullptr) *recordNumber = page->GetRecordNumber(position.Entry);
  return true;
}

// Copies the entry's key (page->KeySize() bytes, which `key` must hold) and record number; a
// position that is not a valid leaf entry raises kIndexPagesCorrupt.
void TIndexFile::ReadPosition(int slot, const TIndexPosition& position, std::uint8_t* key,
                              std::int32_t* recordNumber) {
  CheckSlot(slot);
  TPin page(*this, GetPage(slot, position.PageNumber));
  if (!page->IsLeaf() || position.Entry < 1 || position.Entry > page->EntryCount()) {
    Raise(kIndexPagesCorrupt);
  }
  if (key != nullptr) {
    std::copy_n(page->Key(position.Entry), page->KeySize(), key);
  }
  if (recordNumber != nullptr) *recordNumber = page->GetRecordNumber(position.Entry);
}

}  // namespace horvane::engine
