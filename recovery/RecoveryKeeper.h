// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Keeps a recovery document of the work in the window.
//
// The window calls Tick from a timer on its own thread. When the time card
// table changed since the last recovery document, no write is in progress
// and no line is being edited, Tick freezes the table (a few microseconds,
// whatever its size) and hands it to the writer's thread. Work that is not
// modified needs no recovery: its recovery document is removed instead.
// A write that fails (no room, a folder that cannot be written) shows
// nothing and changes nothing in the window; the next change tries again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "data/DocumentFile.h"
#include "recovery/RecoveryFolder.h"
#include "recovery/RecoveryWriter.h"

namespace horvane::recovery {

class TRecoveryKeeper {
 public:
  // Claims a slot in `folder` (RecoveryFolder() for the program).
  // context.SettingsLines is read on the writer's thread (see TRecoveryJob).
  TRecoveryKeeper(TDocumentContext context, std::string folder);
  // Waits for a write in progress; the files stay (see EndNormally).
  ~TRecoveryKeeper();
  TRecoveryKeeper(const TRecoveryKeeper&) = delete;
  TRecoveryKeeper& operator=(const TRecoveryKeeper&) = delete;

  // How often the window should call Tick: a change is in a recovery
  // document at most about this long plus one write later.
  static constexpr std::chrono::milliseconds kTickInterval{250};

  void Tick();
  // Blocks until the write in progress, if any, is done.
  void Wait();
  // Writes the present work now and waits for the outcome (after a write
  // in progress): what tests and a program about to stop call.
  void WriteNow();
  // A normal end of the program: waits for the writer and removes the
  // slot's files.
  void EndNormally();

  TRecoverySlot& Slot() { return slot_; }
  TRecoveryWriter& Writer() { return writer_; }
  // How long the last Tick that started a write held the calling thread.
  std::chrono::nanoseconds LastHold() const { return lastHold_; }

 private:
  void TakeOutcome();
  void RemoveDocument();

  TDocumentContext context_;
  TRecoverySlot slot_;
  TRecoveryWriter writer_;
  // DM.Changes as the recovery document holds it, as the last failed
  // write tried it, and as the write in progress takes it.
  std::optional<std::uint64_t> written_;
  std::optional<std::uint64_t> failed_;
  std::optional<std::uint64_t> inProgress_;
  // False once the slot's document is known to be gone; a restore may
  // have put one there before the first write.
  bool documentMayExist_ = true;
  std::chrono::nanoseconds lastHold_{0};
};

}  // namespace horvane::recovery
