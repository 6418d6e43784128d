// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's data module and document code, set up for the tool.
//
// A session owns a TDM with its time card tables, the document state and
// settings lines held in memory, and a prompt that turns every message box
// into a line on the error stream. Nothing of it reads or writes the user's
// settings file or any other per-user state.
#pragma once

#include <ostream>
#include <string>

#include "data/DM.h"
#include "data/DocumentFile.h"
#include "data/DocumentState.h"
#include "data/Prompt.h"
#include "data/SettingsLines.h"
#include "settings/CurrentSettings.h"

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

class TCliSession {
 public:
  // Opens empty time card tables; the session starts without settings
  // lines, as if there were no settings file.
  explicit TCliSession(std::ostream& err);
  // Deletes the time card tables again.
  ~TCliSession();
  TCliSession(const TCliSession&) = delete;
  TCliSession& operator=(const TCliSession&) = delete;

  // LoadDocument on the session; then the document's settings are in force
  // in this process. False (the message already written) when it failed.
  bool Load(const std::string& path);

  // The settings read from the session's settings lines, the fonts as the
  // defaults.
  TCurrentSettings Settings() const;

  TDM Dm;
  TDocumentState State;
  TMemorySettingsLines SettingsLines;
  TDocumentContext Context{Dm, State, SettingsLines};

 private:
  TStreamPrompt prompt_;
  TCurrentSettings savedSettings_;
};

// Loads `file` into `session` for a command that reads a document: kExitOk
// once loaded; kExitUsage, saying why, for a path that names no readable
// regular file (missing, no access, a folder, a pipe, a device);
// kExitRefused for a damaged document or one that is not a document.
int LoadForReading(TCliSession& session, const std::string& file, std::ostream& err);

}  // namespace horvane::cli
