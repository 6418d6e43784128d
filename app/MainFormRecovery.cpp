// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The recovery document of the window's work: the offer of work a program
// left behind at the first showing, the timer that keeps this run's own
// recovery document, and its removal at a normal end. The rules live in
// recovery/; the window only shows what they did.
#include <QTimer>

#include "app/ErrorDisplay.h"
#include "app/HorvaneApplication.h"
#include "app/MainForm.h"
#include "app/QtText.h"
#include "recovery/RecoveryKeeper.h"
#include "recovery/RecoveryOffer.h"

namespace horvane::app {

void TMainForm::StartRecovery() {
  TDocumentContext& context = DocumentContext();
  Recovery = std::make_unique<recovery::TRecoveryKeeper>(context, recovery::RecoveryFolder());
  if (recovery::OfferLeftovers(context, Recovery->Slot())) ShowOpenedDocument();
  recoveryTimer_ = new QTimer(this);
  recoveryTimer_->setObjectName(QStringLiteral("recoveryTimer_"));
  recoveryTimer_->setInterval(recovery::TRecoveryKeeper::kTickInterval);
  connect(recoveryTimer_, &QTimer::timeout, this, [this] {
    // A write that cannot start is tried again later; the operator is
    // never interrupted by it.
    try {
      if (Recovery) Recovery->Tick();
    } catch (const std::exception&) {
    }
    // Whatever changed the lines, or saved them, the caption follows
    // within a tick; the commands also show it at once.
    ShowModified();
  });
  recoveryTimer_->start();
}

void TMainForm::EndRecovery() {
  if (recoveryTimer_) recoveryTimer_->stop();
  if (!Recovery) return;
  Recovery->EndNormally();
  Recovery.reset();
}

}  // namespace horvane::app
