// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/DocumentFile.h"

#include "data/DocumentReader.h"
#include "data/PayBlob.h"
#include "data/Prompt.h"
#include "data/SaveFailure.h"
#include "data/StreamTable.h"
#include "data/TableImageIo.h"
#include "data/TextLines.h"
#include "engine/public/BlobStream.h"
#include "settings/IniCodec.h"

namespace horvane {

using engine::TEngineTable;

std::string SaveErrorMessage(const std::string& path, int error) {
  std::string message = "Error while attempting to save data file " + path +
                        ".  Insufficient disk storage or access rights.  Data could not be saved.";
  if (const std::string cause = SaveFailureCause(path, error); !cause.empty()) {
    message += "  " + cause;
  }
  return message;
}

namespace {

// Drops "Stream.DAT" on every way out.
class TStreamTableScope {
 public:
  explicit TStreamTableScope(TEngineTable& streamTab) : streamTab_(streamTab) {}
  ~TStreamTableScope() { DropStreamTable(streamTab_); }
  TStreamTableScope(const TStreamTableScope&) = delete;
  TStreamTableScope& operator=(const TStreamTableScope&) = delete;

 private:
  TEngineTable& streamTab_;
};

}  // namespace

TDocumentParts GatherDocumentParts(TDocumentContext& context) {
  TDocumentParts parts;
  parts.Employees = context.State.EmployeeList();
  parts.SettingsLines = context.SettingsLines.ReadLines();
  parts.PayDate = context.State.PayDate;
  if (context.Pay) parts.PayBlob = PayBlobBytes(*context.Pay);
  return parts;
}

void FillDocumentRecord(TEngineTable& container, const TTimeImageWriter& writeTimeImage,
                        const std::function<TDocumentParts()>& gatherParts) {
  container.Append();
  {
    engine::TEngineBlobStream blob(container.FieldByName(std::string(kTrxBlobField)),
                                   engine::bmWrite);
    writeTimeImage(blob);
  }
  const TDocumentParts parts = gatherParts();
  WriteBlobField(container, std::string(kEmplBlobField), JoinTextLines(parts.Employees));
  if (parts.SettingsLines) {
    WriteBlobField(container, std::string(kSettingsBlobField), JoinTextLines(*parts.SettingsLines));
  }
  // No pay data leave the blob as documents without pay always had it.
  if (!parts.PayBlob.empty()) {
    WriteBlobField(container, std::string(kDescBlobField), parts.PayBlob);
  }
  container.FieldByName(std::string(kPayEndingDateField))
      .SetAsDateTime(DayNumberOfDate(parts.PayDate));
  container.Post();
}

bool WriteContainerImage(TEngineTable& container, TFileSink& sink) {
  try {
    return SaveTableImage(container, sink);
  } catch (const std::exception&) {
    // Whatever stopped the image on its way to the file, the file is not
    // complete and must not replace the earlier one.
    return false;
  }
}

bool WriteContainerFile(TEngineTable& container, const std::string& path, int* error) {
  return ReplaceFileContents(
      path, [&container](TFileSink& sink) { return WriteContainerImage(container, sink); }, error);
}

bool SaveDocument(TDocumentContext& context, const std::string& path,
                  TTimeCardsAfterSave timeCards) {
  TDM& dm = context.DM;
  TEngineTable& streamTab = dm.StreamTab;
  TStreamTableScope scope(streamTab);
  CreateStreamTable();
  streamTab.Open();
  FillDocumentRecord(
      streamTab, [&dm](engine::TStream& blob) { dm.TimeTrx.SaveToStream(blob); },
      [&] {
        if (timeCards == TTimeCardsAfterSave::Release) dm.CloseTimeTables();
        if (context.State.StoreGridLayout) context.State.StoreGridLayout();
        return GatherDocumentParts(context);
      });
  int error = 0;
  if (!WriteContainerFile(streamTab, path, &error)) {
    ShowSystemMessage(SaveErrorMessage(path, error));
    return false;
  }
  context.State.DocumentPath = path;
  context.DM.Modified = false;
  return true;
}

bool LoadDocument(TDocumentContext& context, const std::string& path) {
  if (LoadDocumentQuietly(context, path)) return true;
  ShowSystemMessage(std::string(kLoadErrorMessage));
  return false;
}

bool LoadDocumentQuietly(TDocumentContext& context, const std::string& path) {
  TDocumentReader reader(context.DM);
  if (!reader.Read(path)) return false;
  // The settings travel from the document straight into the session; the
  // lines are written only as their record. A settings file that cannot be
  // written keeps the document's lines in memory; the load goes on either
  // way.
  TCurrentSettings settings = SettingsFromIniLines(reader.SettingsLines, context.Settings);
  context.SettingsLines.WriteLines(reader.SettingsLines);
  context.Settings = std::move(settings);
  reader.InstallTimeCards();
  context.State.PayDate = reader.PayDate;
  context.State.SetEmployeeList(std::move(reader.Employees));
  std::string payProblem;
  if (context.Pay) *context.Pay = PayDataOfBlob(reader.PayBytes, payProblem);
  if (context.State.ReloadGridLayout) context.State.ReloadGridLayout();
  context.DM.Modified = false;
  // Said once the document is in place: the operator sees the cards behind
  // the message.
  if (context.Pay && !payProblem.empty()) ShowSystemMessage(std::string(kUnreadablePayMessage));
  return true;
}

}  // namespace horvane
