// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The image of an open memory table frozen at one moment, to be sent from
// another thread while the table goes on changing.
//
// Taking it flushes the table and freezes its memory files (see
// TMemoryFile::TSnapshot): a few microseconds whatever the table's size.
// Until it goes, every change of the table first copies aside the old bytes
// of the few 4096-byte pages it touches, so that SendTo sends exactly the
// bytes TEngineTable::SaveToStream would have sent when it was taken.

#include <cstdint>
#include <memory>

namespace horvane::engine {

class TEngineTable;
class TStream;

class TTableImageSnapshot {
 public:
  // On the thread that changes the table, in browse mode (std::logic_error
  // otherwise); 9218 when the table is not in memory.
  explicit TTableImageSnapshot(TEngineTable& dataSet);
  // The table's writers stop keeping old pages.
  ~TTableImageSnapshot();
  TTableImageSnapshot(const TTableImageSnapshot&) = delete;
  TTableImageSnapshot& operator=(const TTableImageSnapshot&) = delete;

  // On any thread, once: the image as the table held it when taken. 9218
  // when the target takes fewer bytes.
  void SendTo(TStream& target);
  // Pages the table's writers copied aside for this snapshot.
  std::int64_t PreservedPages() const;

 private:
  struct TFrozen;
  std::unique_ptr<TFrozen> frozen_;
};

}  // namespace horvane::engine
