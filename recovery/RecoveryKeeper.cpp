// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/RecoveryKeeper.h"

#include <exception>

#include "data/PayBlob.h"

namespace horvane::recovery {

TRecoveryKeeper::TRecoveryKeeper(TDocumentContext context, std::string folder)
    : context_(context), slot_(std::move(folder)) {}

TRecoveryKeeper::~TRecoveryKeeper() {
  writer_.Wait();
}

void TRecoveryKeeper::TakeOutcome() {
  if (!inProgress_ || writer_.Busy()) return;
  if (writer_.LastOutcome().value_or(false)) {
    written_ = inProgress_;
    failed_.reset();
  } else {
    failed_ = inProgress_;
  }
  inProgress_.reset();
}

void TRecoveryKeeper::RemoveDocument() {
  slot_.RemoveFiles();
}

void TRecoveryKeeper::Tick() {
  TakeOutcome();
  if (inProgress_) return;
  TDM& dm = context_.DM;
  if (!dm.Modified) {
    // Saved, unchanged or cleared work is safe where it is.
    if (documentMayExist_) RemoveDocument();
    documentMayExist_ = false;
    written_.reset();
    return;
  }
  const std::uint64_t changes = dm.Changes;
  if (changes == written_ || changes == failed_) return;
  // A line being keyed in or edited is not part of the work yet.
  if (!dm.TimeTrx.Active() || dm.TimeTrx.State() != engine::dsBrowse) return;

  const auto begin = std::chrono::steady_clock::now();
  TRecoveryJob job;
  try {
    job.TimeCards = std::make_unique<engine::TTableImageSnapshot>(dm.TimeTrx);
  } catch (const std::exception&) {
    failed_ = changes;
    return;
  }
  job.Parts.Employees = context_.State.EmployeeList();
  job.Parts.PayDate = context_.State.PayDate;
  if (context_.Pay) job.Parts.PayBlob = PayBlobBytes(*context_.Pay);
  job.Settings = &context_.SettingsLines;
  job.Slot = &slot_;
  job.DocumentPath = context_.State.DocumentPath;
  writer_.Start(std::move(job));
  documentMayExist_ = true;
  inProgress_ = changes;
  lastHold_ = std::chrono::steady_clock::now() - begin;
}

void TRecoveryKeeper::Wait() {
  writer_.Wait();
}

void TRecoveryKeeper::WriteNow() {
  // A write already in progress may hold an earlier state.
  Wait();
  TakeOutcome();
  Tick();
  Wait();
  TakeOutcome();
}

void TRecoveryKeeper::EndNormally() {
  writer_.Wait();
  inProgress_.reset();
  slot_.EndNormally();
}

}  // namespace horvane::recovery
