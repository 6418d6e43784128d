// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/RecoveryOffer.h"

#include "data/CardEntry.h"
#include "data/DocumentName.h"
#include "data/Prompt.h"

namespace horvane::recovery {

std::string RestoreQuestion(std::time_t writtenAt) {
  std::tm local{};
  localtime_r(&writtenAt, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m/%d/%Y %H:%M:%S", &local);
  return std::string("Unsaved work from ") + stamp + " was found. Restore it?";
}

bool OfferLeftovers(TDocumentContext& context, TRecoverySlot& slot) {
  for (TLeftover& leftover : FindLeftovers(slot.Folder())) {
    if (!AskYesNo(RestoreQuestion(leftover.WrittenAt()), TMsgResult::Yes)) {
      leftover.KeepAside();
      continue;
    }
    if (!LoadDocument(context, leftover.DocumentFile())) {
      leftover.KeepAside();
      continue;
    }
    const std::string documentPath = leftover.DocumentPath();
    context.DM.Modified = true;
    context.State.DocumentPath = documentPath;
    context.State.DocumentName = DocumentNameFromPath(documentPath);
    if (!documentPath.empty()) context.State.SetDataFolderFromFile(documentPath);
    ShowLinesWithoutEmployee(context.DM);
    context.State.BatchTotal = context.DM.SumAllElapsed();
    // Should this fail, the file stays where it is and is offered again.
    leftover.AdoptInto(slot);
    return true;
  }
  return false;
}

}  // namespace horvane::recovery
