#include "data/DocumentFile.h"

#include "data/DocumentReader.h"
#include "data/Prompt.h"
#include "data/StreamTable.h"
#include "data/TableImageIo.h"
#include "data/TextLines.h"

namespace horvane {

using engine::TEngineTable;

std::string SaveErrorMessage(const std::string& path) {
  return "Error while attempting to save data file " + path +
         ".  Insufficient disk storage or access rights.  Data could not be saved.";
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

void FillDocumentRecord(TDocumentContext& context, TTimeCardsAfterSave timeCards) {
  TDM& dm = context.DM;
  TEngineTable& streamTab = dm.StreamTab;
  streamTab.Append();
  WriteTableImageToBlob(dm.TimeTrx, streamTab, std::string(kTrxBlobField));
  if (timeCards == TTimeCardsAfterSave::Release) dm.CloseTimeTables();
  WriteBlobField(streamTab, std::string(kEmplBlobField),
                 JoinTextLines(context.State.EmployeeList()));
  if (context.State.StoreGridLayout) context.State.StoreGridLayout();
  if (const auto lines = context.Settings.ReadLines()) {
    WriteBlobField(streamTab, std::string(kSettingsBlobField), JoinTextLines(*lines));
  }
  streamTab.FieldByName(std::string(kPayEndingDateField))
      .SetAsDateTime(DayNumberOfDate(context.State.PayDate));
  streamTab.Post();
}

}  // namespace

bool SaveDocument(TDocumentContext& context, const std::string& path,
                  TTimeCardsAfterSave timeCards) {
  TEngineTable& streamTab = context.DM.StreamTab;
  TStreamTableScope scope(streamTab);
  CreateStreamTable();
  streamTab.Open();
  FillDocumentRecord(context, timeCards);

  const bool saved = ReplaceFileContents(path, [&streamTab](TFileSink& sink) {
    try {
      return SaveTableImage(streamTab, sink);
    } catch (const std::exception&) {
      // Whatever stopped the image on its way to the file, the file is not
      // complete and must not replace the earlier one.
      return false;
    }
  });
  if (!saved) {
    ShowSystemMessage(SaveErrorMessage(path));
    return false;
  }
  context.DM.Modified = false;
  return true;
}

bool LoadDocument(TDocumentContext& context, const std::string& path) {
  TDocumentReader reader(context.DM);
  if (!reader.Read(path)) {
    ShowSystemMessage(std::string(kLoadErrorMessage));
    return false;
  }
  // The settings file is the one part that may fail to be written; it goes
  // first, so that such a failure still leaves the rest of the work as it
  // was.
  context.Settings.WriteLines(reader.SettingsLines);
  reader.InstallTimeCards();
  context.State.PayDate = reader.PayDate;
  context.State.SetEmployeeList(std::move(reader.Employees));
  if (context.State.ReloadGridLayout) context.State.ReloadGridLayout();
  context.DM.Modified = false;
  return true;
}

}  // namespace horvane
