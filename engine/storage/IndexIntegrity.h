// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Integrity check of an index file.
//
// Walks the B+tree of one index, or of every index of the table, plus the
// free chains and the "Sys Text" data chain, and reports every broken
// invariant it meets rather than stopping at the first:
//   - every page number lies inside the file and is used by one place only
//     (one tree position, one free chain or one data chain);
//   - the top page has a root type, every other page a non-root type, all
//     leaves sit at the same depth, no page of a tree is empty;
//   - entries fit their page (count within capacity, compressed size within
//     the data area);
//   - keys ascend strictly under the index's order, within a page and from
//     one page to the next on the same level;
//   - each branch key equals the first key of its child, and each branch key
//     count equals the number of leaf entries below the child;
//   - the sibling links of each level form one doubly linked list in key
//     order, with no sibling at the ends;
//   - the key count of the primary and secondary indexes equals the table's
//     active record count;
//   - (whole file) no page is left outside every tree and chain.
// The check reads pages through the file's cache, so it sees changes not
// yet flushed, and it changes nothing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/public/LargeBuffer.h"
#include "engine/storage/IndexFile.h"

namespace horvane::engine {

struct TIntegrityProblem {
  int Slot = -1;          // index slot, -1 for the file as a whole
  std::int32_t Page = 0;  // page number, 0 when not about one page
  int Entry = 0;          // 1-based entry, 0 when not about one entry
  std::string Message;

  // "index 1 page 7 entry 3: <message>"
  std::string ToString() const;
};

struct TIntegrityReport {
  std::vector<TIntegrityProblem> Problems;

  bool Ok() const { return Problems.empty(); }
  // One problem per line.
  std::string ToString() const;
};

// One index (tree, free chain, and for "Sys Text" its data chain).
TIntegrityReport CheckIndexIntegrity(TIndexFile& file, int slot);

// Every index in use (slot 0 unless the table has no primary index, slots
// 1..IndexCount, 31 and 32), the sharing of pages between them and pages
// that belong nowhere.
TIntegrityReport CheckIndexFileIntegrity(TIndexFile& file);

// What an index should hold: one (key, physical record number) per record.
struct TExpectedIndexEntry {
  std::vector<std::uint8_t> Key;  // KeySize bytes
  std::int32_t RecordNumber = 0;
};

// The same for many entries at once, kept in two flat arrays: entry i has
// the KeySize bytes at Keys[i * KeySize] and record number Records[i].
struct TExpectedIndexEntries {
  int KeySize = 0;
  // A key per record of a table: large pages.
  std::vector<std::uint8_t, TLargePageAllocator<std::uint8_t>> Keys;
  std::vector<std::int32_t, TLargePageAllocator<std::int32_t>> Records;

  std::size_t Size() const { return Records.size(); }
  void Add(std::span<const std::uint8_t> key, std::int32_t recordNumber);
};

// Compares the leaf entries of index `slot` with `expected` (in any order)
// and appends a problem for every key missing from the index, every key
// the index holds without cause, and every key filed under another record
// number. Assumes the tree itself is sound (run CheckIndexIntegrity first).
void CheckIndexEntries(TIndexFile& file, int slot, TExpectedIndexEntries expected,
                       TIntegrityReport& report);
void CheckIndexEntries(TIndexFile& file, int slot, std::vector<TExpectedIndexEntry> expected,
                       TIntegrityReport& report);

}  // namespace horvane::engine
