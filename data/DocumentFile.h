// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Saving and loading a document file.
//
// A document is the table image of the one-record container "Stream.DAT",
// whose blobs carry the image of the time card table, the employee list and
// the settings file's lines, next to the pay period ending date; a document
// with pay data carries them too (PayBlob.h). There is
// no magic number: a file is recognised only by loading it.
//
// Both routines report their own failures through the prompt interface
// (ShowSystemMessage) and leave the work in memory as it was.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DM.h"
#include "data/DocumentState.h"
#include "files/ReplaceFile.h"
#include "data/PayRules.h"
#include "data/SettingsLines.h"
#include "settings/CurrentSettings.h"

namespace horvane {

// What a document is saved from and loaded into (a TSession gives one).
struct TDocumentContext {
  TDM& DM;
  TDocumentState& State;
  // The record of the settings: what a save puts into the document and a
  // load writes back.
  TSettingsLinesStore& SettingsLines;
  // The settings in force for the document: a load replaces them with the
  // document's.
  TCurrentSettings& Settings;
  // The document's pay data: a save stores them, a load replaces them with
  // the document's (empty when it has none). Without them a document is
  // saved without pay data and a load leaves the pay data of the file out.
  TPayData* Pay = nullptr;
};

inline constexpr std::string_view kLoadErrorMessage =
    "Error while attempting to load data file. Data file is corrupt or not a Horvane data "
    "file.  File was not loaded.";

// The message of a failed save, naming the full path; with the system's
// error number of the failure, followed by a sentence naming the cause
// (SaveFailureCause).
std::string SaveErrorMessage(const std::string& path, int error = 0);

// What a save does with the time card table once its image is in the
// document: the window keeps working on it; a tool that only makes the
// document lets it go, so that the table, its image and the file's copy of
// the image are never in memory all at once.
enum class TTimeCardsAfterSave { Keep, Release };

// Writes the document to `path`. The file is written beside the target and
// put in its place only when complete, so a failed save leaves any earlier
// file at `path` untouched; it then shows the save message and keeps
// Modified as it was. On success Modified becomes false. True on success.
bool SaveDocument(TDocumentContext& context, const std::string& path,
                  TTimeCardsAfterSave timeCards = TTimeCardsAfterSave::Keep);

// The small parts of a document beside the time card table's image.
struct TDocumentParts {
  std::vector<std::string> Employees;
  std::optional<std::vector<std::string>> SettingsLines;  // none: no settings file
  std::chrono::year_month_day PayDate;
  // The bytes of the pay data (PayBlobBytes); none: the blob stays empty.
  std::string PayBlob;
};

// The employee list, the settings file's lines, the pay date and the pay
// data as they are now.
TDocumentParts GatherDocumentParts(TDocumentContext& context);

// Writes the time card table's image into the blob stream it is given.
using TTimeImageWriter = std::function<void(engine::TStream& blob)>;

// Fills the one record of `container`, an open table of the structure of
// "Stream.DAT" (CreateStreamTable): the time card table's image through
// `writeTimeImage`, then the parts `gatherParts` answers. A save and the
// recovery document both go through here and WriteContainerImage, so that
// the two files can never differ in layout.
void FillDocumentRecord(engine::TEngineTable& container, const TTimeImageWriter& writeTimeImage,
                        const std::function<TDocumentParts()>& gatherParts);

// Writes the image of the filled `container` to `sink`: false when the sink
// refused a piece or the image could not be made; never raises.
bool WriteContainerImage(engine::TEngineTable& container, TFileSink& sink);

// Writes the image of the filled `container` to `path` by way of a
// temporary file and a rename (ReplaceFileContents). True when the file is
// in place; never raises for a failed write. With `error`, why it is not:
// the system's error number of the step that failed (see
// ReplaceFileContents).
bool WriteContainerFile(engine::TEngineTable& container, const std::string& path,
                        int* error = nullptr);

// Reads the document at `path` and, when every part of it is sound,
// replaces the time lines, the pay period ending date, the employee list
// and the settings lines with its contents, and puts the settings those
// lines hold into context.Settings (a font the lines do not hold stays as
// it was) and its pay data into context.Pay; Modified becomes false. Pay
// data that cannot be read do not stop the load: the cards are loaded,
// kUnreadablePayMessage is shown, and the pay data keep their bytes for the
// next save (TPayData::Unreadable). A file
// that is not a document, or a damaged one, shows the load message and
// changes nothing. True on success.
bool LoadDocument(TDocumentContext& context, const std::string& path);

// LoadDocument without the load message: a caller that knows more about
// the file says what happened itself.
bool LoadDocumentQuietly(TDocumentContext& context, const std::string& path);

}  // namespace horvane
