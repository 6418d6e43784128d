// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes recovery documents on a thread of its own.
//
// The window's thread hands over a job made in a few microseconds: a frozen
// image of the time card table (engine::TTableImageSnapshot) and the small
// parts of the document. This thread turns them into the document file
// through the same code as a save (FillDocumentRecord, WriteContainerImage),
// in a container table of its own, and puts the file in place by a private
// temporary file and a rename (TRecoverySlot). The path file goes first, so
// that a recovery document is never without the path it belongs to.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "data/DocumentFile.h"
#include "engine/public/TableImageSnapshot.h"
#include "recovery/RecoveryFolder.h"

namespace horvane::recovery {

// One recovery document to write. The window's thread fills it in a few
// microseconds; whatever costs system calls (the settings file, the slot's
// lock and folder) is left to the writer's thread.
struct TRecoveryJob {
  std::unique_ptr<engine::TTableImageSnapshot> TimeCards;
  // The employee list and the pay date; the settings lines come from
  // Settings on the writer's thread.
  TDocumentParts Parts;
  // Read on the writer's thread. The settings file is replaced whole by a
  // rename, so a read sees one version of it; a store held in memory must
  // not be written while a job runs.
  TSettingsLinesStore* Settings = nullptr;
  TRecoverySlot* Slot = nullptr;  // claimed afresh when its lock went
  std::string DocumentPath;       // what the work belongs to, UTF-8
};

class TRecoveryWriter {
 public:
  TRecoveryWriter();
  // Finishes the job in progress, then stops the thread.
  ~TRecoveryWriter();
  TRecoveryWriter(const TRecoveryWriter&) = delete;
  TRecoveryWriter& operator=(const TRecoveryWriter&) = delete;

  // Hands a job over; the writer must not be Busy.
  void Start(TRecoveryJob job);
  bool Busy() const;
  // Blocks until no job is in progress.
  void Wait();
  // Whether the last job finished put its file in place; nothing before the
  // first job finished.
  std::optional<bool> LastOutcome() const;

  // Tests: runs on the writer's thread when a job begins, before any of
  // its bytes are read.
  std::function<void()> BeforeWrite;

 private:
  void Run();
  static bool Write(TRecoveryJob& job);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<TRecoveryJob> job_;
  bool busy_ = false;
  bool stopping_ = false;
  std::optional<bool> outcome_;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace horvane::recovery
