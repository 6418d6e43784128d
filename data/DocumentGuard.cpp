// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/DocumentGuard.h"

#include "data/CardEntry.h"
#include "data/DocumentCommands.h"
#include "data/DocumentName.h"
#include "data/Prompt.h"
#include "data/SameFile.h"

namespace horvane {
namespace {

// The document's own file, by its path or by any other name for it.
bool IsOwnFile(const TDocumentState& state, const std::string& path) {
  return !state.DocumentPath.empty() &&
         (path == state.DocumentPath || WouldReplaceInput(path, state.DocumentPath));
}

bool HoldsLockOf(const TDocumentState& state, const std::string& path) {
  return state.Lock.Held() &&
         (path == state.Lock.DocumentPath() || WouldReplaceInput(path, state.Lock.DocumentPath()));
}

// Takes the lock of `path` into `lock` unless the window holds it already;
// when another window has it, asks `question`. False when the user said No.
bool ClaimLock(const TDocumentState& state, const std::string& path, std::string_view question,
               TDocumentLock& lock) {
  if (HoldsLockOf(state, path)) return true;
  TLockHolder holder;
  if (lock.Take(path, holder) != TDocumentLock::TTake::HeldByOther) return true;
  return AskYesNo(InUseText(path, holder) + "  " + std::string(question), TMsgResult::No);
}

// The file is now the window's document: its lock (a new one, or the one
// held already) and its stamp as this window left it.
void FollowFile(TDocumentState& state, const std::string& path, TDocumentLock& lock,
                std::optional<TFileStamp> stamp) {
  if (lock.Held()) {
    state.Lock = std::move(lock);
  } else if (!HoldsLockOf(state, path)) {
    state.Lock.Release();
  }
  state.DiskStamp = stamp;
}

}  // namespace

std::string ChangedOnDiskQuestion(const std::string& path) {
  return path +
         " has been changed on disk since it was opened or saved here.  Do you want to replace it "
         "with your work?";
}

bool OpenDocumentAt(TDocumentContext& context, const std::string& path) {
  TDocumentState& state = context.State;
  TDocumentLock lock;
  if (!ClaimLock(state, path, kOpenAnywayQuestion, lock)) return false;
  // Taken before the read: a change made while it is read shows at Save.
  const std::optional<TFileStamp> stamp = StampOfFile(path);
  if (!LoadDocument(context, path)) return false;
  state.DocumentName = DocumentNameFromPath(path);
  state.DocumentPath = path;
  ShowLinesWithoutEmployee(context.DM);
  state.BatchTotal = context.DM.SumAllElapsed();
  state.SetDataFolderFromFile(path);
  FollowFile(state, path, lock, stamp);
  return true;
}

std::optional<std::string> SaveDocumentGuarded(TDocumentContext& context, std::string path) {
  TDocumentState& state = context.State;
  TDocumentLock lock;
  while (true) {
    const bool own = IsOwnFile(state, path);
    if (own && state.DiskStamp && StampOfFile(path) && StampOfFile(path) != state.DiskStamp) {
      if (AskYesNo(ChangedOnDiskQuestion(path), TMsgResult::No)) break;
      if (!AskYesNo(std::string(kSaveElsewhereQuestion), TMsgResult::Yes)) return std::nullopt;
      TFileDialog dialog = MakeSaveDialog(state);
      dialog.proposedName.clear();
      const TFileDialogResult chosen = CurrentPrompt().AskSaveFile(dialog);
      if (!chosen.confirmed) return std::nullopt;
      path = chosen.fileName;
      continue;
    }
    // Another document that a window has open; the document's own file
    // was opened anyway when this window holds no lock of it.
    if (!own && !ClaimLock(state, path, kReplaceAnywayQuestion, lock)) return std::nullopt;
    break;
  }
  if (!SaveDocument(context, path)) return std::nullopt;
  FollowFile(state, path, lock, StampOfFile(path));
  return path;
}

}  // namespace horvane
