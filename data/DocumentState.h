// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the main window holds for the open document, without the widgets.
//
// The window owns one TDocumentState and binds its widgets to it: the
// employee combo shows EmployeeList(), the date edit PayDate, the caption
// Caption(). The data module and the document code read and change the
// document through it, so every rule about the list, the date and the name
// runs without a display.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/DocumentLock.h"
#include "data/FileStamp.h"

namespace horvane {

class TDocumentState {
 public:
  // --- employee list ------------------------------------------------------
  // Kept sorted (byte order of the upper-case IDs) without duplicates when
  // filled through AddEmployee; a list restored from a document keeps its
  // entries as the document had them, sorted.
  const std::vector<std::string>& EmployeeList() const { return employees_; }
  // Adds `id` in upper case unless the list already holds it (compared
  // without regard to case), it is empty, or the table could not store it
  // as it is (EmployeeIdProblem). True when it was added.
  bool AddEmployee(const std::string& id);
  bool HasEmployee(const std::string& id) const;
  void ClearEmployees() { employees_.clear(); }
  // Replaces the list with `entries` as a document carries them.
  void SetEmployeeList(std::vector<std::string> entries);

  // --- pay period -----------------------------------------------------------
  std::chrono::year_month_day PayDate = Yesterday();

  // --- the card in progress -------------------------------------------------
  // The employee ID new time lines receive.
  std::string CurrentEmployee;
  // Durations as day fractions.
  double CardTotal = 0;
  double BatchTotal = 0;

  // --- the file -------------------------------------------------------------
  // The name of the last document saved or opened (DocumentNameFromPath).
  std::string DocumentName;
  // The path of the last document saved or opened ("" before either).
  std::string DocumentPath;
  // The folder of the last document saved or opened, where the file dialogs
  // start.
  std::string DataFolder;
  // The lock of the file at DocumentPath while this window has it open
  // (none when another window had it and the user opened it anyway), and
  // what the file was when this window last opened or saved it. Both
  // follow DocumentPath through the open and save commands
  // (DocumentCommands.h); the lock goes with the state.
  TDocumentLock Lock;
  std::optional<TFileStamp> DiskStamp;
  std::string Caption() const;

  // The file the cards belong to, as a command that lets go of it found it:
  // its name and path, and whether the cards were all saved there.
  struct TFileMark {
    std::string Name;
    std::string Path;
    bool Saved = false;
  };

  // --- hooks for the window -------------------------------------------------
  // Called when a document's folder becomes the data folder, so that the
  // window can keep it for the next start.
  std::function<void(const std::string& folder)> OnDataFolderChanged;
  // The grid stores its column layout before a save and reloads it after a
  // load.
  std::function<void()> StoreGridLayout;
  std::function<void()> ReloadGridLayout;

  // Sets DataFolder to the folder of `path` and tells OnDataFolderChanged.
  void SetDataFolderFromFile(const std::string& path);

  // The local date of yesterday.
  static std::chrono::year_month_day Yesterday();

 private:
  std::vector<std::string> employees_;
};

// An employee ID as the combo keeps it: Windows-1252 upper case.
std::string UpperCaseId(const std::string& id);

// Days since 1899-12-30, the day numbering of the engine's date fields, and
// back.
std::int32_t DayNumberOfDate(std::chrono::year_month_day date);
std::chrono::year_month_day DateOfDayNumber(std::int32_t dayNumber);

// "YYYY-MM-DD".
std::string IsoDateText(std::chrono::year_month_day date);

}  // namespace horvane
