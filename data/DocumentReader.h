// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a document file and checking all of it before anything current
// changes.
//
// The file is loaded into the container table "Stream.DAT", whose headers,
// indexes and blobs are checked; the time card image it carries is loaded
// into a staging table of the time card table's structure and checked the
// same way. Only a document that passes every check can be installed, so a
// damaged document never leaves the work in memory half replaced.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace horvane {

namespace engine {
class TEngineTable;
}
class TDM;

class TDocumentReader {
 public:
  // Reads to load into `dm`: the container is dm's StreamTab, the staging
  // table kStagingTable.
  explicit TDocumentReader(TDM& dm);
  // Reads only to check, under the table names kCheckContainerTable and
  // kCheckStagingTable, so that a check never meets the tables of the work
  // in memory: the time table, the container of a save or load, or the
  // staging table of a load. Such a reader cannot install.
  TDocumentReader();
  // Drops the container and the staging table.
  ~TDocumentReader();
  TDocumentReader(const TDocumentReader&) = delete;
  TDocumentReader& operator=(const TDocumentReader&) = delete;

  // Reads and checks the document at `path`, its structure and every value
  // in it (DocumentValues.h), going on past a problem where the rest can
  // still be checked. True when there is no problem.
  bool Read(const std::string& path);

  // False when the file itself could not be opened or read.
  bool FileReadable() const { return fileReadable_; }
  // Every problem found, one text each, led by "document: " or
  // "time cards: " for the part it was found in.
  const std::vector<std::string>& Problems() const { return problems_; }
  // Lines whose stored elapsed time their start and stop times give under
  // no rounding option: worth a look, yet no reason to refuse the document.
  const std::vector<std::string>& Notices() const { return notices_; }

  // What the document carries (after a Read without problems).
  std::chrono::year_month_day PayDate{};
  std::vector<std::string> Employees;
  std::vector<std::string> SettingsLines;
  // The bytes of the pay data; empty for a document without them. Pay data
  // that cannot be read are no problem of the document (they are kept as
  // they are) but a notice.
  std::string PayBytes;

  // Replaces the time card table of `dm` with the staged one: the tables
  // are closed and deleted, the staged table takes their place and both
  // cursors open on it. Only after a Read without problems, and only on a
  // reader made with a TDM.
  void InstallTimeCards();

  // The name of the staging table.
  static const char* const kStagingTable;
  // The names a reader that only checks uses.
  static const char* const kCheckContainerTable;
  static const char* const kCheckStagingTable;

 private:
  // False when the time cards cannot be reached.
  bool ReadOuter(const std::string& path, engine::TEngineTable& outer);
  void ReadInner(engine::TEngineTable& outer);
  void Problem(const std::string& where, const std::string& text);
  // The values of every line of the sound staged table.
  void CheckLineValues(engine::TEngineTable& staged);

  // The data module of a reader that only checks: its container cursor
  // names a table of the check's own.
  std::unique_ptr<TDM> ownDm_;
  TDM& dm_;
  std::string stagingTable_;
  bool fileReadable_ = false;
  bool staged_ = false;
  std::vector<std::string> problems_;
  std::vector<std::string> notices_;
};

}  // namespace horvane
