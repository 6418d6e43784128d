// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/RecoveryOffer.h"

#include "data/CardEntry.h"
#include "data/DocumentName.h"
#include "data/Prompt.h"

namespace horvane::recovery {
namespace {

// Drops every trailing slash but always keeps the first character, so "/" stays "/" and
// "/data/rec//" becomes "/data/rec"; only the message and log texts use it.
std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Each line is preceded by a newline, so {"a", "b"} gives "\na\nb" and an empty list gives an
// empty string; callers place it straight after a colon.
std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n" + line;
  return text;
}

}  // namespace

// localtime_r turns the stamp into local time; the 32-byte buffer holds the 19 characters of a
// four-digit-year stamp and its terminator.
std::string RestoreQuestion(std::time_t writtenAt) {
  std::tm local{};
  localtime_r(&writtenAt, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m/%d/%Y %H:%M:%S", &local);
  return std::string("Unsaved work from ") + stamp + " was found. Restore it?";
}

std::string FolderProblemMessage(const std::string& folder, const std::string& problem) {
  return "Unsaved work cannot be kept for recovery: the folder " + WithoutTrailingSlash(folder) +
         " " + problem + ".";
}

std::string RestoreFailedMessage(const std::string& recoveryFile, const std::string& keptAs) {
  std::string text = std::string(kLoadErrorMessage) + "  The recovery document " + recoveryFile +
                     " could not be read; ";
  // An empty keptAs means KeepAside found no new place, so the file is still in the recovery
  // folder.
  if (keptAs.empty()) return text + "it stays where it is and is offered again at the next start.";
  return text + "it is kept as " + keptAs + ".";
}

std::string KeptAsideMessage(const std::vector<std::string>& keptAs,
                             const std::vector<std::string>& stayed) {
  std::string text;
  // Either part may be missing; with both lists empty the text stays empty, which tellKept takes
  // as nothing to show.
  if (!keptAs.empty()) {
    text = "The unsaved work was kept as a document:" + JoinedLines(keptAs) +
           "\nTo work on it again, choose Open and type this path as the file name.";
  }
  if (!stayed.empty()) {
    if (!text.empty()) text += "\n\n";
    text +=
        "Unsaved work could not be kept aside; it stays where it is and is offered again at "
        "the next start:" +
        JoinedLines(stayed);
  }
  return text;
}

bool OfferLeftovers(TDocumentContext& context, TRecoverySlot& slot, std::ostream& log) {
  // An unusable folder ends the offer before any search, so no leftover is asked about and false
  // is returned.
  if (const std::string problem = slot.FolderProblem(); !problem.empty()) {
    ShowSystemMessage(FolderProblemMessage(slot.Folder(), problem));
    return false;
  }
  std::vector<std::string> ignored;
  std::vector<TLeftover> leftovers = FindLeftovers(slot.Folder(), &ignored);
  if (!ignored.empty()) {
    log << "horvane: ignored in the recovery folder " << WithoutTrailingSlash(slot.Folder())
        << ", not being regular files of this user:";
    // The first name follows a space and each later one a comma and space, giving " a, b, c" on
    // one log line.
    for (std::size_t i = 0; i < ignored.size(); ++i) log << (i == 0 ? " " : ", ") << ignored[i];
    log << '\n';
  }
  std::vector<std::string> keptAs;
  std::vector<std::string> stayed;
  // Captures both lists by reference, so it reports whatever was gathered by the time it is
  // called; both exits call it.
  const auto tellKept = [&] {
    if (const std::string text = KeptAsideMessage(keptAs, stayed); !text.empty()) {
      ShowSystemMessage(text);
    }
  };
  for (TLeftover& leftover : leftovers) {
    if (!AskYesNo(RestoreQuestion(leftover.WrittenAt()), TMsgResult::Yes, TMsgIcon::Question)) {
      // On No the leftover is kept aside: a path returned goes into keptAs, an empty one puts the
      // leftover's own file into stayed.
      const std::string kept = leftover.KeepAside();
      (kept.empty() ? stayed : keptAs).push_back(kept.empty() ? leftover.DocumentFile() : kept);
      continue;
    }
    // A failed load is reported at once through RestoreFailedMessage and is not added to keptAs or
    // stayed; the loop moves on to the next leftover.
    if (!LoadDocumentQuietly(context, leftover.ReadablePath())) {
      const std::string kept = leftover.KeepAside();
      ShowSystemMessage(RestoreFailedMessage(leftover.DocumentFile(), kept));
      continue;
    }
    // Only ever shown and proposed: the save dialog starts in its folder
    // with its name, and nothing is written there until the operator
    // confirms it. The recorded data folder stays the operator's own.
    const std::string documentPath = leftover.DocumentPath();
    // Modified is set so the restored work counts as unsaved and must be saved by the operator.
    context.DM.Modified = true;
    context.State.DocumentPath = documentPath;
    context.State.DocumentName = DocumentNameFromPath(documentPath);
    // The folder keeps its trailing slash (e.g. "/w/a.tc" gives "/w/"); a path without a slash
    // leaves DataFolder unchanged.
    if (const auto slash = documentPath.find_last_of('/'); slash != std::string::npos) {
      context.State.DataFolder = documentPath.substr(0, slash + 1);
    }
    ShowLinesWithoutEmployee(context.DM);
    context.State.BatchTotal = context.DM.SumAllElapsed();
    // Should this fail, the file stays where it is and is offered again.
    leftover.AdoptInto(slot);
    // Returning here leaves the remaining leftovers unasked until the next start.
    tellKept();
    return true;
  }
  // Reached when every leftover was declined or failed to load, or when there were none.
  tellKept();
  return false;
}

}  // namespace horvane::recovery
