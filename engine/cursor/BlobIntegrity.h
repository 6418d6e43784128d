// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Integrity check of a blob file.
//
// Walks the free chain and the chain of every blob that the table's records
// point at, and reports every broken invariant it meets rather than
// stopping at the first:
//   - the header has version 5, a block count of at least one, a free-chain
//     head inside the file, and the file holds every block it counts;
//   - every link lies inside the file, and every block is used by one place
//     only (one blob or the free chain), so no chain runs in a circle;
//   - each blob's first block has no previous block and the record's blob
//     length; every later block points back at the block before it and
//     carries length 0;
//   - every block of a blob carries the record's signature;
//   - used counts fit the data area, every block but a blob's last is full,
//     and the used counts add up to the blob's length;
//   - no block is left outside every blob and the free chain.
// Problems are reported as file-wide entries (slot -1) of the engine's
// integrity report, each naming the block and, for a blob, its record and
// field. The check reads blocks through the file's cache, so it sees
// changes not yet flushed, and it changes nothing.

#include <cstdint>
#include <span>

#include "engine/storage/BlobFile.h"
#include "engine/storage/IndexIntegrity.h"

namespace horvane::engine {

class TDataCursor;

// Where a record's blob slot points.
struct TBlobReference {
  std::int32_t RecordNumber = 0;  // physical record number
  int FieldNo = 0;
  std::int32_t FirstBlock = 0;  // 0 = no contents
  std::int32_t Signature = 0;
};

// Checks the blob file against the blobs the records point at.
void CheckBlobFileIntegrity(TBlobFile& file, std::span<const TBlobReference> blobs,
                            TIntegrityReport& report);

// The blob references of every active record of an open cursor's table.
std::vector<TBlobReference> CollectBlobReferences(TDataCursor& cursor);

// The whole check for an open cursor's table; nothing to report for a table
// without blob fields.
TIntegrityReport CheckTableBlobIntegrity(TDataCursor& cursor);

}  // namespace horvane::engine
