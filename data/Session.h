// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TSession: one open document and everything that belongs to it.
//
// A session owns the data module with the time card tables (Dm), the
// document state (State) and the settings in force for this document
// (Settings). Whatever formats, rounds, reports or exports is handed
// Settings, or the field of it it needs; nothing reads settings from
// anywhere else. The data module's "Elapsed" display text follows
// Settings, and new lines take State's current employee.
//
// The settings lines (the record a save puts into the document and a load
// writes back: the user's settings file in the window, lines in memory in
// the command-line tool) are not the session's: it is given them and keeps
// a reference, so they must outlive it. A load writes them as a record and
// puts the document's settings into Settings itself; they are never read
// back to learn the settings.
//
// The session neither opens nor closes the time card tables: whoever owns
// the session does (one data module at a time may have them open).
#pragma once

#include "data/DM.h"
#include "data/DocumentFile.h"
#include "data/DocumentState.h"
#include "data/PayRules.h"
#include "data/SettingsLines.h"
#include "settings/CurrentSettings.h"

namespace horvane {

class TSession {
 public:
  explicit TSession(TSettingsLinesStore& settingsLines);
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  TDM Dm;
  TDocumentState State;
  // Starts at the defaults; LoadDocument on Context() replaces it with the
  // document's.
  TCurrentSettings Settings;
  // The document's pay rules and rates: empty for a new document; a load
  // replaces them with the document's (empty when it has none), a save
  // stores them.
  TPayData Pay;

  // What SaveDocument, LoadDocument and the document commands take: the
  // parts above and the settings lines.
  TDocumentContext& Context() { return context_; }
  TSettingsLinesStore& SettingsLines() { return context_.SettingsLines; }

 private:
  TDocumentContext context_;
};

}  // namespace horvane
