// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The question at start about work that a program left behind.
#pragma once

#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "data/DocumentFile.h"
#include "recovery/RecoveryFolder.h"

namespace horvane::recovery {

// "Unsaved work from <date and time> was found. Restore it?", the local
// date and time written as MM/DD/YYYY HH:MM:SS.
std::string RestoreQuestion(std::time_t writtenAt);

// Asks about each recovery document left behind in the slot's folder,
// newest first, until one is restored; the question carries the question
// icon, Yes the default. Yes loads it as unsaved work: the lines, the
// employee list, the pay date and the settings of the document, Modified
// set, the document's name and path from its path file (the save dialog
// starts in that folder for this run; the recorded data folder does not
// change), TimeTrx on the lines without an employee and the batch total
// their sum; the recovery document becomes the slot's own. No keeps it
// aside as a document beside it (TLeftover::KeepAside); one message at the
// end names the full path of each document so kept. A document that fails
// to load is kept aside too, and a message right away names the recovery
// file and where it is kept. Leftovers after a restore wait for the next
// start. A folder that cannot be used is said in a message instead, and
// entries of the folder that are not the user's regular files are named
// in one line on `log`. True when work was restored: the window then shows
// it as after Open.
bool OfferLeftovers(TDocumentContext& context, TRecoverySlot& slot, std::ostream& log = std::cerr);

// The messages of the offer.
std::string FolderProblemMessage(const std::string& folder, const std::string& problem);
std::string RestoreFailedMessage(const std::string& recoveryFile, const std::string& keptAs);
std::string KeptAsideMessage(const std::vector<std::string>& keptAs,
                             const std::vector<std::string>& stayed);

}  // namespace horvane::recovery
