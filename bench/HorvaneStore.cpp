// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Horvane side: the program's own data module (TDM) and document code.
// Lines are posted through TimeTrx as the entry path posts them, totals come
// from SumElapsed and SumAllElapsed, documents from SaveDocument and
// LoadDocument. Only the walk in "Employee" order and the key lookups use a
// component of their own on the same table, as the report and the grid's
// bookmarks would.

#include <malloc.h>

#include <cmath>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/TimeLineStore.h"
#include "data/DM.h"
#include "data/DocumentFile.h"
#include "data/DocumentState.h"
#include "data/PaySummary.h"
#include "data/SettingsLines.h"
#include "engine/public/Collation.h"
#include "engine/public/EngineTable.h"
#include "engine/public/LargeBuffer.h"

namespace horvane::bench {

namespace {

using engine::TEngineField;
using engine::TEngineTable;

constexpr double kMsPerDay = 86400000.0;

std::int64_t Milliseconds(double dayFraction) {
  return std::llround(dayFraction * kMsPerDay);
}

// Above 0 when `previous` sorts after `id` in the "Employee" index's order,
// 0 for the same employee.
int CompareEmployees(const std::string& previous, const std::string& id) {
  const auto bytes = [](const std::string& text) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.c_str()),
                                         text.size() + 1);
  };
  return engine::OSCompareStrings(0, 0, bytes(previous), true, 0, bytes(id));
}

// Bytes in use on the heap, large blocks included, and the memory files'
// large pages mapped beside it: what the process really holds, file
// buffers, caches and slack alike.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd + engine::MappedPageBytes();
}

class HorvaneStore final : public TimeLineStore {
 public:
  HorvaneStore() : context_{dm_, state_, settings_, inForce_} {
    dm_.CurrentEmployee = [this] { return currentEmployee_; };
    OpenTables();
  }
  ~HorvaneStore() override { CloseTables(); }

  void Reset() override {
    CloseTables();
    OpenTables();
  }

  void Append(std::span<const TimeLine> lines) override {
    TEngineTable& trx = dm_.TimeTrx;
    for (const TimeLine& line : lines) {
      // The new-record event takes the employee from the window.
      currentEmployee_ = line.employee;
      trx.Append();
      dm_.TimeTrxStartTime->SetAsString(line.start);
      dm_.TimeTrxStopTime->SetAsString(line.stop);
      dm_.TimeTrxElapsed->SetAsDateTime(line.elapsedMs / kMsPerDay);
      trx.Post();
    }
  }

  std::int64_t SumElapsedMs(std::string_view employee) override {
    return dm_.SumElapsedMs(EmployeeFilterText(std::string(employee)));
  }

  std::int64_t SumAllElapsedMs() override { return dm_.SumAllElapsedMs(); }

  TBatchPay PaySummary(const std::vector<std::string>& employees, const TPayData& pay) override {
    return ComputePaySummary(dm_, employees, pay);
  }

  Walk StepEmployeeOrder() override {
    Walk walk;
    std::string previous;
    for (report_.First(); !report_.Eof(); report_.Next()) {
      std::string id = reportEmployee_->AsString();
      const int order = CompareEmployees(previous, id);
      if (order > 0) ++walk.outOfOrder;
      if (order != 0 || walk.lines == 0) ++walk.employees;
      previous = std::move(id);
      walk.elapsedMs += Milliseconds(reportElapsed_->AsDateTime());
      ++walk.lines;
    }
    return walk;
  }

  void PrepareSeeks(std::span<const std::int32_t> recordNumbers) override {
    // One pass in "Record Number" order picks up the bookmark (the record's
    // key) of every wanted line.
    std::int32_t highest = 0;
    for (std::int32_t number : recordNumbers) highest = std::max(highest, number);
    std::vector<std::vector<std::size_t>> wantedAt(static_cast<std::size_t>(highest) + 1);
    for (std::size_t i = 0; i < recordNumbers.size(); ++i) {
      wantedAt[static_cast<std::size_t>(recordNumbers[i])].push_back(i);
    }
    seeks_.assign(recordNumbers.size(), {});
    TEngineTable& grid = dm_.TimeTrx;
    for (grid.First(); !grid.Eof(); grid.Next()) {
      const std::int32_t number = dm_.TimeTrxRecordNumber->AsInteger();
      if (number <= 0 || number > highest) continue;
      for (std::size_t i : wantedAt[static_cast<std::size_t>(number)]) {
        seeks_[i] = grid.GetBookmark();
      }
    }
  }

  std::int32_t Seek(std::size_t i) override {
    dm_.TimeTrx.GotoBookmark(seeks_[i]);
    return static_cast<std::int32_t>(Milliseconds(dm_.TimeTrxElapsed->AsDateTime()));
  }

  void Save(const std::string& path) override {
    if (!SaveDocument(context_, path)) throw std::runtime_error("SaveDocument failed: " + path);
  }

  void Open(const std::string& path) override {
    // Loading replaces the time table underneath every component on it.
    report_.Close();
    if (!LoadDocument(context_, path)) throw std::runtime_error("LoadDocument failed: " + path);
    OpenReport();
  }

  std::size_t MemoryBytes() override { return HeapInUse(); }

 private:
  void OpenTables() {
    dm_.OpenTimeTables();
    OpenReport();
  }

  void OpenReport() {
    report_.SetDatabaseName(std::string(kMemoryDatabase));
    report_.SetTableName(std::string(kTimeTrxTable));
    report_.SetIndexName("Employee");
    report_.Open();
    reportEmployee_ = &report_.FieldByName("Employee ID");
    reportElapsed_ = &report_.FieldByName("Elapsed");
  }

  void CloseTables() {
    seeks_.clear();
    report_.Close();
    dm_.CloseTimeTables();
  }

  TDM dm_;
  TDocumentState state_;
  TMemorySettingsLines settings_;
  TCurrentSettings inForce_;
  TDocumentContext context_;
  std::string currentEmployee_;
  TEngineTable report_;
  TEngineField* reportEmployee_ = nullptr;
  TEngineField* reportElapsed_ = nullptr;
  std::vector<engine::TBookmark> seeks_;
};

}  // namespace

std::size_t ProcessMemoryBytes() {
  return HeapInUse();
}

bool HorvaneAvailable() {
  return true;
}

std::unique_ptr<TimeLineStore> MakeHorvaneStore() {
  return std::make_unique<HorvaneStore>();
}

}  // namespace horvane::bench
