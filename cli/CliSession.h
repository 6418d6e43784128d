// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's data module and document code, set up for the tool.
//
// A tool session is a TSession (data module, document state, the settings
// in force for its document) with its time card tables open, settings
// lines held in memory, and a prompt that turns every message box into a
// line on the error stream. Each document gets a session of its own, so
// one document's settings never reach another's, and nothing of it reads
// or writes the user's settings file, any other per-user state, or the
// process's settings.
#pragma once

#include <ostream>
#include <string>

#include "data/Prompt.h"
#include "data/Session.h"
#include "data/SettingsLines.h"

namespace horvane::cli {

// Writes each message box's text to a stream; questions get their default
// answer and file dialogs are cancelled, so the tool never waits for a user.
class TStreamPrompt final : public TPrompt {
 public:
  explicit TStreamPrompt(std::ostream& err);
  ~TStreamPrompt() override;
  TStreamPrompt(const TStreamPrompt&) = delete;
  TStreamPrompt& operator=(const TStreamPrompt&) = delete;

  TMsgResult ShowMessageBox(const TMessageBox& box) override;
  TFileDialogResult AskSaveFile(const TFileDialog& dialog) override;
  TFileDialogResult AskOpenFile(const TFileDialog& dialog) override;
  void Beep() override {}

 private:
  std::ostream& err_;
  TPrompt* previous_;
};

// Holds the tool's settings lines, so that they exist before the
// TSession that is given them.
struct TCliSettingsLines {
  TMemorySettingsLines MemoryLines;
};

class TCliSession final : private TCliSettingsLines, public TSession {
 public:
  // Opens empty time card tables; the session starts without settings
  // lines, as if there were no settings file, and with the default
  // settings.
  explicit TCliSession(std::ostream& err);
  // Deletes the time card tables again.
  ~TCliSession();

  // LoadDocument on the session; then the document's settings are the
  // session's Settings. False (the message already written) when it
  // failed.
  bool Load(const std::string& path);

  // The lines a save puts into the document, and a load leaves.
  TMemorySettingsLines& Lines() { return MemoryLines; }

 private:
  TStreamPrompt prompt_;
};

// Loads `file` into `session` for a command that reads a document: kExitOk
// once loaded; kExitUsage, saying why, for a path that names no readable
// regular file (missing, no access, a folder, a pipe, a device);
// kExitRefused for a damaged document or one that is not a document.
int LoadForReading(TCliSession& session, const std::string& file, std::ostream& err);

}  // namespace horvane::cli
