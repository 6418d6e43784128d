// The Horvane side: the time table in the engine's memory database, used
// through the table components as the program's data module uses it. One
// component appends (as the grid's cursor does), a second sums (as the
// totals do), a third walks in "Employee" order (as the report does).

#include <malloc.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/FileBytes.h"
#include "bench/FileStream.h"
#include "bench/TimeLineStore.h"
#include "bench/TimeTable.h"
#include "engine/Collation.h"
#include "engine/DataCursor.h"
#include "engine/DataTable.h"
#include "engine/EngineTable.h"
#include "engine/TableImage.h"

namespace horvane::bench {

namespace {

using engine::TEngineField;
using engine::TEngineTable;

constexpr double kMsPerDay = 86400000.0;

// True when `id` sorts before `previous` in the "Employee" index's order.
bool OutOfEmployeeOrder(const std::string& previous, const std::string& id) {
  const auto bytes = [](const std::string& text) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.c_str()),
                                         text.size() + 1);
  };
  return engine::OSCompareStrings(0, 0, bytes(previous), true, 0, bytes(id)) > 0;
}

// Bytes in use on the heap, large blocks included: what the process really
// holds, file buffers, caches and slack alike.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

class HorvaneStore final : public TimeLineStore {
 public:
  HorvaneStore() { Open(); }
  ~HorvaneStore() override { Close(); }

  void Reset() override {
    Close();
    Open();
  }

  void Append(std::span<const TimeLine> lines) override {
    for (const TimeLine& line : lines) {
      trx_.Append();
      employee_->SetAsString(line.employee);
      start_->SetAsString(line.start);
      stop_->SetAsString(line.stop);
      elapsed_->SetAsDateTime(line.elapsedMs / kMsPerDay);
      trx_.Post();
    }
  }

  std::int64_t SumElapsedMs(std::string_view employee) override {
    // The totals' way: filter off, new text, filter on, then add up.
    work_.SetFiltered(false);
    work_.SetFilter("[Employee ID] = '" + std::string(employee) + "'");
    work_.SetFiltered(true);
    return SumWork();
  }

  std::int64_t SumAllElapsedMs() override {
    work_.SetFiltered(false);
    return SumWork();
  }

  Walk StepEmployeeOrder() override {
    Walk walk;
    std::string previous;
    for (report_.First(); !report_.Eof(); report_.Next()) {
      std::string id = reportEmployee_->AsString();
      if (OutOfEmployeeOrder(previous, id)) ++walk.outOfOrder;
      previous = std::move(id);
      walk.elapsedMs += std::llround(reportElapsed_->AsDateTime() * kMsPerDay);
      ++walk.lines;
    }
    return walk;
  }

  void PrepareSeeks(std::span<const std::int32_t> recordNumbers) override {
    // One pass in "Record Number" order picks up the bookmark (the record's
    // key) of every wanted line.
    std::vector<std::vector<std::size_t>> wantedAt;
    std::int32_t highest = 0;
    for (std::int32_t number : recordNumbers) highest = std::max(highest, number);
    wantedAt.resize(static_cast<std::size_t>(highest) + 1);
    for (std::size_t i = 0; i < recordNumbers.size(); ++i) {
      wantedAt[static_cast<std::size_t>(recordNumbers[i])].push_back(i);
    }
    seeks_.assign(recordNumbers.size(), {});
    work_.SetFiltered(false);
    for (work_.First(); !work_.Eof(); work_.Next()) {
      const std::int32_t number = workNumber_->AsInteger();
      if (number <= 0 || number > highest) continue;
      for (std::size_t i : wantedAt[static_cast<std::size_t>(number)]) {
        seeks_[i] = work_.GetBookmark();
      }
    }
  }

  std::int32_t Seek(std::size_t i) override {
    work_.GotoBookmark(seeks_[i]);
    return static_cast<std::int32_t>(std::llround(workElapsed_->AsDateTime() * kMsPerDay));
  }

  void Save(const std::string& path) override {
    FileStream file(path, FileStream::kCreate);
    engine::SaveDataSetToStream(trx_, file);
  }

  void Open(const std::string& path) override {
    FileStream file(path, FileStream::kRead);
    engine::LoadDataSetFromStream(trx_, file);
    // The other components notice the new contents at their next move.
    work_.Refresh();
    report_.Refresh();
  }

  std::size_t MemoryBytes() override { return HeapInUse(); }

 private:
  void Open() {
    CreateTimeTable();
    for (TEngineTable* table : {&trx_, &work_, &report_}) {
      table->SetDatabaseName(kTimeTableDatabase);
      table->SetTableName(kTimeTableName);
    }
    trx_.SetIndexFieldNames("Record Number");
    work_.SetIndexFieldNames("Record Number");
    report_.SetIndexName("Employee");
    trx_.Open();
    work_.Open();
    report_.Open();
    employee_ = &trx_.FieldByName("Employee ID");
    start_ = &trx_.FieldByName("Start Time");
    stop_ = &trx_.FieldByName("Stop Time");
    elapsed_ = &trx_.FieldByName("Elapsed");
    workNumber_ = &work_.FieldByName("Record Number");
    workElapsed_ = &work_.FieldByName("Elapsed");
    reportEmployee_ = &report_.FieldByName("Employee ID");
    reportElapsed_ = &report_.FieldByName("Elapsed");
  }

  void Close() {
    trx_.Close();
    work_.Close();
    report_.Close();
    seeks_.clear();
    if (trx_.Exists()) trx_.DeleteTable();
  }

  std::int64_t SumWork() {
    double sum = 0;
    for (work_.First(); !work_.Eof(); work_.Next()) sum += workElapsed_->AsDateTime();
    return std::llround(sum * kMsPerDay);
  }

  TEngineTable trx_;
  TEngineTable work_;
  TEngineTable report_;
  TEngineField* employee_ = nullptr;
  TEngineField* start_ = nullptr;
  TEngineField* stop_ = nullptr;
  TEngineField* elapsed_ = nullptr;
  TEngineField* workNumber_ = nullptr;
  TEngineField* workElapsed_ = nullptr;
  TEngineField* reportEmployee_ = nullptr;
  TEngineField* reportElapsed_ = nullptr;
  std::vector<engine::TBookmark> seeks_;
};

}  // namespace

bool HorvaneAvailable() {
  return true;
}

std::unique_ptr<TimeLineStore> MakeHorvaneStore() {
  return std::make_unique<HorvaneStore>();
}

}  // namespace horvane::bench
