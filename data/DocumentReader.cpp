// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/DocumentReader.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "data/DM.h"
#include "data/DocumentState.h"
#include "data/DocumentValues.h"
#include "data/PayBlob.h"
#include "data/StreamTable.h"
#include "data/TableCheck.h"
#include "data/TableImageIo.h"
#include "data/TextLines.h"
#include "engine/public/MemoryTables.h"

namespace horvane {

using engine::TEngineTable;

// The staging table of a loading reader; InstallTimeCards renames these files to the time card
// table's.
const char* const TDocumentReader::kStagingTable = "TimeTrxStage.DAT";
// A reader that only checks uses these two names, so its tables never meet those of a load.
const char* const TDocumentReader::kCheckContainerTable = "CheckStream.DAT";
const char* const TDocumentReader::kCheckStagingTable = "CheckTimeTrx.DAT";

namespace {

// Each problem text is led by one of these two names and ": ", the part where it was found.
constexpr const char* kOuter = "document";
constexpr const char* kInner = "time cards";

// Opens a fresh table component on the memory table `tableName`. As the
// table's first cursor it has the engine check the headers of the files,
// and its field objects are made from the definitions the files hold.
void OpenChecked(TEngineTable& table, const std::string& tableName) {
  table.SetDatabaseName(std::string(kMemoryDatabase));
  table.SetTableName(tableName);
  table.Open();
}

}  // namespace

// The loading reader reads into dm's own StreamTab and stages under kStagingTable.
TDocumentReader::TDocumentReader(TDM& dm) : dm_(dm), stagingTable_(kStagingTable) {}

TDocumentReader::TDocumentReader()
    : ownDm_(std::make_unique<TDM>()), dm_(*ownDm_), stagingTable_(kCheckStagingTable) {
  // The checking TDM's container cursor is pointed at a table of the check's own before any Read.
  dm_.StreamTab.SetTableName(kCheckContainerTable);
}

TDocumentReader::~TDocumentReader() {
  DropStreamTable(dm_.StreamTab);
  // staged_ is cleared once the staged files have been renamed to the time card table.
  if (staged_) DropMemoryTable(stagingTable_);
}

void TDocumentReader::Problem(const std::string& where, const std::string& text) {
  problems_.push_back(where + ": " + text);
}

bool TDocumentReader::Read(const std::string& path) {
  // Each Read starts from empty results, so one reader can read more than once.
  problems_.clear();
  notices_.clear();
  fileReadable_ = false;
  {
    TEngineTable outer;
    if (ReadOuter(path, outer)) ReadInner(outer);
  }
  // The container goes whatever the outcome; after ReadInner it may already be gone.
  DropStreamTable(dm_.StreamTab);
  return problems_.empty();
}

bool TDocumentReader::ReadOuter(const std::string& path, TEngineTable& outer) {
  try {
    // The file is checked before any table is made for it.
    if (std::string problem = DocumentFileProblem(path); !problem.empty()) {
      Problem(kOuter, "the file cannot be read: " + problem);
      return false;
    }
    CreateStreamTable(dm_.StreamTab.TableName());
    dm_.StreamTab.Open();
    // A refused image raises: the file itself was read.
    fileReadable_ = true;
    // fileReadable_ stays true only when the image was loaded.
    if (!LoadTableImageFromFile(dm_.StreamTab, path)) {
      fileReadable_ = false;
      Problem(kOuter, "the file cannot be read");
      return false;
    }
    // Closed so that OpenChecked's cursor is the table's first and has the engine check the
    // headers.
    dm_.StreamTab.Close();
    OpenChecked(outer, dm_.StreamTab.TableName());
  } catch (const std::exception& error) {
    Problem(kOuter, error.what());
    return false;
  }
  try {
    // A container without the expected fields ends the reading; integrity problems below are only
    // recorded.
    if (std::string fields = CheckStreamTableFields(outer); !fields.empty()) {
      Problem(kOuter, fields);
      return false;
    }
    for (const std::string& problem : CheckTableIntegrity(outer)) Problem(kOuter, problem);
    outer.First();
    // Without a record there are no blobs to read, time cards included.
    if (outer.IsEmpty()) {
      Problem(kOuter, "the document holds no record");
      return false;
    }
    engine::TEngineField& payDateField = outer.FieldByName(std::string(kPayEndingDateField));
    const std::optional<double> payDate =
        payDateField.IsNull() ? std::nullopt : std::optional<double>(payDateField.AsDateTime());
    if (std::string problem = PayDateProblem(payDate); !problem.empty()) {
      Problem(kOuter, problem);
    } else {
      // Reached only for a whole day number PayDateProblem accepted; otherwise PayDate keeps its
      // value.
      PayDate = DateOfDayNumber(static_cast<std::int32_t>(*payDate));
    }
    const std::string employeeBytes = ReadBlobField(outer, std::string(kEmplBlobField));
    if (std::string problem = TextLinesBlockProblem(employeeBytes, "the employee list");
        !problem.empty()) {
      Problem(kOuter, problem);
    }
    // The list is kept even when its block has problems, so every entry can still be checked.
    Employees = SplitTextLines(employeeBytes);
    for (const std::string& entry : Employees) {
      if (std::string problem = EmployeeListEntryProblem(entry); !problem.empty()) {
        Problem(kOuter, problem);
      }
    }
    for (const std::string& problem : EmployeeListOrderProblems(Employees)) {
      Problem(kOuter, problem);
    }
    const std::string settingsBytes = ReadBlobField(outer, std::string(kSettingsBlobField));
    if (std::string problem = TextLinesBlockProblem(settingsBytes, "the settings block");
        !problem.empty()) {
      Problem(kOuter, problem);
    }
    SettingsLines = SplitTextLines(settingsBytes);
    for (const std::string& problem : SettingsLinesProblems(SettingsLines)) {
      Problem(kOuter, problem);
    }
    PayBytes = ReadBlobField(outer, std::string(kDescBlobField));
    std::string payProblem;
    // Only the problem text is used: pay data that cannot be read give a notice, so Read can still
    // return true.
    PayDataOfBlob(PayBytes, payProblem);
    if (!payProblem.empty()) {
      notices_.push_back(std::string(kOuter) + ": the pay data cannot be read: " + payProblem);
    }
  } catch (const std::exception& error) {
    Problem(kOuter, error.what());
    return false;
  }
  return true;
}

void TDocumentReader::ReadInner(TEngineTable& outer) {
  try {
    // A staging table left from an earlier Read is dropped first; staged_ is set before creation
    // so the destructor drops whatever gets made.
    DropMemoryTable(stagingTable_);
    staged_ = true;
    TDM::CreateTimeCardTable(stagingTable_);
    {
      TEngineTable loader;
      OpenChecked(loader, stagingTable_);
      // The image is taken over from the blob, and the container goes
      // before the staging table fills: the document is then never held
      // three times at once. An empty blob stands for an empty table, as the
      // engine loads it.
      std::int64_t size = 0;
      const engine::TLargeBuffer image = TakeBlobField(outer, std::string(kTrxBlobField), size);
      outer.Close();
      DropStreamTable(dm_.StreamTab);
      LoadTableImage(loader, std::span(image.get(), static_cast<std::size_t>(size)));
    }
    // A fresh cursor, opened after the loader's closed, is the loaded table's first and has its
    // headers checked.
    TEngineTable staged;
    OpenChecked(staged, stagingTable_);
    // A table not of the time card structure ends the check of the time cards.
    if (std::string structure = CheckTimeCardStructure(staged); !structure.empty()) {
      Problem(kInner, structure);
      return;
    }
    const std::size_t before = problems_.size();
    for (const std::string& problem : CheckTableIntegrity(staged)) Problem(kInner, problem);
    // Values are read only from a table whose records and indexes are sound.
    if (problems_.size() == before) CheckLineValues(staged);
  } catch (const std::exception& error) {
    Problem(kInner, error.what());
  }
}

void TDocumentReader::CheckLineValues(TEngineTable& staged) {
  engine::TEngineField& number = staged.FieldByName("Record Number");
  engine::TEngineField& employee = staged.FieldByName("Employee ID");
  engine::TEngineField& start = staged.FieldByName("Start Time");
  engine::TEngineField& stop = staged.FieldByName("Stop Time");
  engine::TEngineField& elapsed = staged.FieldByName("Elapsed");
  // One checker for the whole table, so a time text repeated on many lines is read once.
  TStoredLineChecker checker;
  TStoredLine line;
  // Called only when a text is needed, so a sound record reads no record number.
  const auto where = [&number] { return "record " + std::to_string(number.AsInteger()) + ": "; };
  for (staged.First(); !staged.Eof(); staged.Next()) {
    line.Employee = employee.AsString();
    line.Start = start.AsString();
    line.Stop = stop.AsString();
    // Cleared on each record, so a null elapsed time never keeps the previous line's value.
    line.Elapsed.reset();
    if (!elapsed.IsNull()) line.Elapsed = elapsed.AsDateTime();
    const std::vector<std::string> problems = checker.Problems(line);
    for (const std::string& problem : problems) Problem(kInner, where() + problem);
    // Only a line without problems is matched, so Elapsed is set here; 0.5 days shows as 43200000
    // ms.
    if (problems.empty() && !checker.ElapsedMatches(line)) {
      notices_.push_back(std::string(kInner) + ": " + where() + "the elapsed time " +
                         std::to_string(std::llround(*line.Elapsed * 86400000.0)) +
                         " ms is not what the start and stop times give under any rounding");
    }
  }
}

void TDocumentReader::InstallTimeCards() {
  // A checking reader staged under kCheckStagingTable, which the rename below never looks for.
  if (ownDm_) throw std::logic_error("A document read only to be checked cannot be installed.");
  dm_.TimeTrx.DisableControls();
  // TEnable turns the controls back on at every exit, the throw below included.
  struct TEnable {
    TEngineTable& table;
    ~TEnable() { table.EnableControls(); }
  } enable{dm_.TimeTrx};

  // The time tables are closed before their files are replaced.
  dm_.CloseTimeTables();
  // The staged files become the time card table's files: no second copy of
  // what may be a large image.
  const bool moved = engine::RenameMemoryTable(kStagingTable, "timetrx.dat");
  // Renamed files belong to the time card table now, so the destructor must not drop them.
  if (moved) staged_ = false;
  if (!moved) {
    // On failure, whatever is under the time card name is dropped and the tables reopened before
    // the throw; the staging table stays for the destructor.
    DropMemoryTable("timetrx.dat");
    dm_.OpenTimeTables();
    throw std::runtime_error("The loaded time cards could not be put in place.");
  }
  dm_.OpenTimeTables();
}

}  // namespace horvane
