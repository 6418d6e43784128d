// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/CliSession.h"

#include "cli/CliCommands.h"
#include "data/TableImageIo.h"

namespace horvane::cli {

// Installs this prompt and keeps the one it replaces. The destructor puts that one back, so
// prompts must end in the reverse order of their creation.
TStreamPrompt::TStreamPrompt(std::ostream& err) : err_(err), previous_(InstallPrompt(this)) {}

TStreamPrompt::~TStreamPrompt() {
  InstallPrompt(previous_);
}

TMsgResult TStreamPrompt::ShowMessageBox(const TMessageBox& box) {
  err_ << box.text << '\n';
  return box.defaultButton;
}

TFileDialogResult TStreamPrompt::AskSaveFile(const TFileDialog& dialog) {
  return {false, dialog.proposedName};
}

TFileDialogResult TStreamPrompt::AskOpenFile(const TFileDialog& dialog) {
  return {false, dialog.proposedName};
}

TCliSession::TCliSession(std::ostream& err) : TSession(MemoryLines), prompt_(err) {
  Dm.OpenTimeTables();
}

// An exception leaving a destructor would end the program, so a failure to close the tables is
// dropped.
TCliSession::~TCliSession() {
  try {
    Dm.CloseTimeTables();
  } catch (const std::exception&) {
  }
}

bool TCliSession::Load(const std::string& path) {
  return LoadDocument(Context(), path);
}

int LoadForReading(TCliSession& session, const std::string& file, std::ostream& err) {
  // The path is checked before any load. A missing file or a folder therefore ends with kExitUsage
  // and its reason, not with a load failure.
  if (const std::string problem = DocumentFileProblem(file); !problem.empty()) {
    err << file << ": the file cannot be read: " << problem << '\n';
    return kExitUsage;
  }
  if (session.Load(file)) return kExitOk;
  err << file << ": not read; 'horvane-cli check' lists what is wrong\n";
  return kExitRefused;
}

}  // namespace horvane::cli
