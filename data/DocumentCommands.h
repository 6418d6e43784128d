// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// New, Open and Save as the main window runs them, minus the widgets.
//
// The window's handlers call these and then do what only a window can
// (focus, fonts, the totals boxes, the menu check marks). Every question and
// every file dialog goes through the prompt interface.
#pragma once

#include <string>
#include <string_view>

#include "data/DocumentFile.h"
#include "data/Prompt.h"

namespace horvane {

inline constexpr std::string_view kSaveChangesQuestion =
    "This file has changed.  Do you want to save your changes?";
inline constexpr std::string_view kKeepEmployeeListQuestion =
    "Do you want to keep the current employee list?";
inline constexpr std::string_view kDocumentFilter = "Horvane Data Files (*.hvn)|*.hvn";
inline constexpr std::string_view kDocumentExtension = "hvn";
inline constexpr std::string_view kSaveDialogTitle = "Save Horvane Data File";

// The folder the file dialogs start in: the data folder, or, when that
// folder no longer exists, the default data folder ("Horvane" in the
// documents folder, made when missing).
std::string DialogStartFolder(const TDocumentState& state);

// The save dialog as Save prepares it: the document name proposed, the data
// folder to start in (DialogStartFolder), overwrite confirmed.
TFileDialog MakeSaveDialog(const TDocumentState& state);
// The open dialog: the data folder to start in, the file must exist.
TFileDialog MakeOpenDialog(const TDocumentState& state);

// Asks whether to save changed work (Yes, No, Cancel) and saves on
// request. True when the action that asked may go on: on No, or when the
// save dialog was confirmed and the save succeeded. False on Cancel (also
// Escape and the box's close button), when the dialog was cancelled or the
// save failed or was stopped (SaveDocumentGuarded), so that no unsaved work
// is thrown away. Changes neither the document name nor the caption.
bool ConfirmSaveChanges(TDocumentContext& context);

// Save: runs the save dialog, records the data folder and saves when it is
// confirmed, never over another's changes unasked (SaveDocumentGuarded); in
// either case the document name is taken afresh from the file saved, or
// else the dialog's file name. True when a document was saved.
bool SaveCommand(TDocumentContext& context);

// Open: asks to save changed work first, runs the open dialog and opens the
// chosen document (OpenDocumentAt: asked about when another window has it).
// After a successful load the document name and the data folder follow the
// file, TimeTrx shows only the lines without an employee and BatchTotal is
// the sum over all lines. True when a document was loaded; the window then
// brings the document's settings into force.
bool OpenCommand(TDocumentContext& context);

// File > Export: what is written, and the save dialog that asks where.
enum class TExportKind { Csv, Json, Pdf };

// A save dialog titled "Export CSV" (or JSON, PDF) for files of that kind,
// starting in the data folder and proposing the document's name with the
// kind's extension; overwrite confirmed. Exporting changes neither the
// data folder nor the document name.
TFileDialog MakeExportDialog(const TDocumentState& state, TExportKind kind);
// The message when an export could not be written to `path`.
std::string ExportErrorMessage(const std::string& path);
// The message when `path` is the open document itself.
std::string OpenDocumentExportMessage(const std::string& path);

enum class TNewResult { Stopped, KeptEmployees, ClearedEmployees };

// New: asks to save changed work first, empties the time card tables, sets
// both totals to zero, forgets the document's name and path (a new pay
// period has no file yet, so Save proposes none) and asks whether to keep
// the employee list. `left`, when given, receives the file the cards
// belonged to once the save question is answered (unless New stopped).
TNewResult NewCommand(TDocumentContext& context, TDocumentState::TFileMark* left = nullptr);

}  // namespace horvane
