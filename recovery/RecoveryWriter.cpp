// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/RecoveryWriter.h"

#include <atomic>
#include <exception>

#include "data/DM.h"
#include "data/StreamTable.h"

namespace horvane::recovery {
namespace {

// The container of a recovery document: the structure of "Stream.DAT"
// under a name of its own, so that a save on the window's thread at the
// same time never meets it.
std::string ContainerName() {
  static std::atomic<int> counter{0};
  return "~Recovery" + std::to_string(++counter) + ".DAT";
}

class TContainer {
 public:
  TContainer() {
    const std::string name = ContainerName();
    CreateStreamTable(name);
    table_.SetDatabaseName(std::string(kMemoryDatabase));
    table_.SetTableName(name);
    table_.Open();
  }
  ~TContainer() { DropStreamTable(table_); }
  TContainer(const TContainer&) = delete;
  TContainer& operator=(const TContainer&) = delete;

  engine::TEngineTable& Table() { return table_; }

 private:
  engine::TEngineTable table_;
};

}  // namespace

TRecoveryWriter::TRecoveryWriter() : thread_([this] { Run(); }) {}

TRecoveryWriter::~TRecoveryWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TRecoveryWriter::Start(TRecoveryJob job) {
  {
    std::lock_guard lock(mutex_);
    job_ = std::move(job);
    busy_ = true;
  }
  changed_.notify_all();
}

bool TRecoveryWriter::Busy() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

void TRecoveryWriter::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
}

std::optional<bool> TRecoveryWriter::LastOutcome() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

void TRecoveryWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || job_.has_value(); });
    if (!job_) return;  // stopping, with nothing left to do
    TRecoveryJob job = std::move(*job_);
    job_.reset();
    lock.unlock();
    if (BeforeWrite) BeforeWrite();
    const bool written = Write(job);
    // The table's writers stop keeping pages before the window learns that
    // the job is done.
    job.TimeCards.reset();
    lock.lock();
    outcome_ = written;
    busy_ = false;
    changed_.notify_all();
  }
}

bool TRecoveryWriter::Write(TRecoveryJob& job) {
  try {
    if (!job.Slot->Claim()) return false;
    if (job.Settings != nullptr) job.Parts.SettingsLines = job.Settings->ReadLines();
    if (!job.Slot->WritePathFile(job.DocumentPath)) return false;
    TContainer container;
    FillDocumentRecord(
        container.Table(), [&job](engine::TStream& blob) { job.TimeCards->SendTo(blob); },
        [&job] { return job.Parts; });
    return job.Slot->WriteDocument(
        [&container](TFileSink& sink) { return WriteContainerImage(container.Table(), sink); });
  } catch (const std::exception&) {
    // No room for the image, a table the engine refused: this write is
    // lost, the work in the window is not, and the next change tries again.
    return false;
  }
}

}  // namespace horvane::recovery
