// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/DocumentCommands.h"

#include <sys/stat.h>

#include "data/CardEntry.h"
#include "data/DocumentGuard.h"
#include "data/DocumentName.h"
#include "settings/SettingsFile.h"

namespace horvane {

// An empty DataFolder is returned unchanged. A path that stat cannot read, or that names something
// other than a directory, falls back to SettingsFolder(true).
std::string DialogStartFolder(const TDocumentState& state) {
  const std::string& folder = state.DataFolder;
  struct stat info {};
  if (folder.empty() || (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
    return folder;
  }
  // Left to itself the dialog would open the nearest folder above that
  // still exists, and the operator would not know why.
  return SettingsFolder(true);
}

// The save dialog starts in the folder from DialogStartFolder, proposes the current document name
// and asks before overwriting an existing file.
TFileDialog MakeSaveDialog(const TDocumentState& state) {
  TFileDialog dialog;
  dialog.title = std::string(kSaveDialogTitle);
  dialog.filter = std::string(kDocumentFilter);
  dialog.defaultExtension = std::string(kDocumentExtension);
  dialog.initialFolder = DialogStartFolder(state);
  dialog.proposedName = state.DocumentName;
  dialog.confirmOverwrite = true;
  return dialog;
}

// Unlike the save dialog, this one sets no title or proposed name, and it accepts only a file that
// already exists.
TFileDialog MakeOpenDialog(const TDocumentState& state) {
  TFileDialog dialog;
  dialog.filter = std::string(kDocumentFilter);
  dialog.defaultExtension = std::string(kDocumentExtension);
  dialog.initialFolder = DialogStartFolder(state);
  dialog.mustExist = true;
  return dialog;
}

TFileDialog MakeExportDialog(const TDocumentState& state, TExportKind kind) {
  struct TKindTexts {
    const char* Title;
    const char* Filter;
    const char* Extension;
  };
  static constexpr TKindTexts kTexts[] = {
      {"Export CSV", "CSV Files (*.csv)|*.csv", "csv"},
      {"Export JSON", "JSON Files (*.json)|*.json", "json"},
      {"Export PDF", "PDF Files (*.pdf)|*.pdf", "pdf"},
  };
  // kTexts is indexed by the enum's value, so its rows must stay in the order of TExportKind.
  const TKindTexts& texts = kTexts[static_cast<int>(kind)];
  TFileDialog dialog;
  dialog.title = texts.Title;
  dialog.filter = texts.Filter;
  dialog.defaultExtension = texts.Extension;
  dialog.initialFolder = DialogStartFolder(state);
  // For a document named "Week 12", the CSV dialog proposes "Week 12.csv"; a document without a
  // name gets no proposal.
  if (!state.DocumentName.empty()) dialog.proposedName = state.DocumentName + "." + texts.Extension;
  dialog.confirmOverwrite = true;
  return dialog;
}

std::string ExportErrorMessage(const std::string& path) {
  return "Unable to write to " + path + ".  Nothing was exported.";
}

std::string OpenDocumentExportMessage(const std::string& path) {
  return path + " is the open document.  Nothing was exported.";
}

// Answers true when the caller may go on: either the operator chose No, or a save succeeded.
// Cancelling the question, dismissing the file dialog or a failed save all answer false.
bool ConfirmSaveChanges(TDocumentContext& context) {
  switch (AskYesNoCancel(std::string(kSaveChangesQuestion), TMsgResult::Yes)) {
    case TMsgResult::Yes:
      break;
    case TMsgResult::No:
      return true;
    default:
      // Escape or the close button: nothing is lost, nothing goes on.
      return false;
  }
  const TFileDialogResult chosen = CurrentPrompt().AskSaveFile(MakeSaveDialog(context.State));
  if (!chosen.confirmed) return false;
  // The data folder follows the chosen file before the save is tried, so it changes even if the
  // save then fails.
  context.State.SetDataFolderFromFile(chosen.fileName);
  return SaveDocumentGuarded(context, chosen.fileName).has_value();
}

bool SaveCommand(TDocumentContext& context) {
  const TFileDialogResult chosen = CurrentPrompt().AskSaveFile(MakeSaveDialog(context.State));
  std::optional<std::string> saved;
  if (chosen.confirmed) {
    context.State.SetDataFolderFromFile(chosen.fileName);
    saved = SaveDocumentGuarded(context, chosen.fileName);
  }
  // Saved under another name, the document is that file now.
  context.State.DocumentName = DocumentNameFromPath(saved.value_or(chosen.fileName));
  return saved.has_value();
}

// Unsaved changes go through ConfirmSaveChanges first. Refusing there, or cancelling the open
// dialog, leaves the current document untouched.
bool OpenCommand(TDocumentContext& context) {
  if (context.DM.Modified && !ConfirmSaveChanges(context)) return false;
  const TFileDialogResult chosen = CurrentPrompt().AskOpenFile(MakeOpenDialog(context.State));
  if (!chosen.confirmed) return false;
  return OpenDocumentAt(context, chosen.fileName);
}

TNewResult NewCommand(TDocumentContext& context, TDocumentState::TFileMark* left) {
  if (context.DM.Modified && !ConfirmSaveChanges(context)) return TNewResult::Stopped;
  // The file mark must be taken before the tables are renewed, because OpenTimeTables sets
  // Modified to false. It is taken after the save question, so a save made there is counted as
  // saved.
  if (left != nullptr) {
    *left = {context.State.DocumentName, context.State.DocumentPath, !context.DM.Modified};
  }
  // CloseTimeTables deletes the table, so every line is gone. OpenTimeTables then creates it
  // empty, and both calls add to Changes.
  context.DM.CloseTimeTables();
  context.DM.OpenTimeTables();
  context.State.CardTotal = 0;
  context.State.BatchTotal = 0;
  // A new pay period is no longer the file it came from: keeping the name
  // would make Enter at the save dialog overwrite last period's document.
  context.State.DocumentName.clear();
  context.State.DocumentPath.clear();
  // Yes is the default answer and keeps the employee list. Any other answer clears it, and the
  // result says which of the two happened.
  if (AskYesNo(std::string(kKeepEmployeeListQuestion), TMsgResult::Yes)) {
    return TNewResult::KeptEmployees;
  }
  context.State.ClearEmployees();
  return TNewResult::ClearedEmployees;
}

}  // namespace horvane
