// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The question at start about work that a program left behind.
#pragma once

#include <ctime>
#include <string>

#include "data/DocumentFile.h"
#include "recovery/RecoveryFolder.h"

namespace horvane::recovery {

// "Unsaved work from <date and time> was found. Restore it?", the local
// date and time written as MM/DD/YYYY HH:MM:SS.
std::string RestoreQuestion(std::time_t writtenAt);

// Asks about each recovery document left behind in the slot's folder,
// newest first, until one is restored. Yes loads it as unsaved work: the
// lines, the employee list, the pay date and the settings of the document,
// Modified set, the document's name and path from its path file, TimeTrx
// on the lines without an employee and the batch total their sum; the
// recovery document becomes the slot's own. No keeps it aside as a
// document beside it (TLeftover::KeepAside), as does a document that fails
// to load (after the load message). Leftovers after a restore wait for the
// next start. True when work was restored: the window then shows it as
// after Open.
bool OfferLeftovers(TDocumentContext& context, TRecoverySlot& slot);

}  // namespace horvane::recovery
