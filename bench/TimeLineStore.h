// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What each benchmarked engine must do with the time lines. Horvane and
// SQLite each implement it, so that every measurement runs the same steps on
// both sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/Workload.h"
#include "data/PayCalc.h"
#include "data/PayRules.h"

namespace horvane::bench {

class TimeLineStore {
 public:
  virtual ~TimeLineStore() = default;

  // Drops every line: a fresh, empty time table.
  virtual void Reset() = 0;
  // Appends the lines in order, one posted record each; the engine numbers
  // them 1, 2, ... as "Record Number".
  virtual void Append(std::span<const TimeLine> lines) = 0;

  // Sum of "Elapsed" over the lines of one employee, in milliseconds.
  virtual std::int64_t SumElapsedMs(std::string_view employee) = 0;
  // Sum of "Elapsed" over all lines, in milliseconds.
  virtual std::int64_t SumAllElapsedMs() = 0;
  // Reads every line in "Employee" order (employee ID, ignoring case),
  // taking the employee ID and the elapsed time of each as a view showing
  // it would.
  struct Walk {
    std::size_t lines = 0;
    std::int64_t elapsedMs = 0;
    // Lines whose employee ID sorts before the one of the line before.
    std::size_t outOfOrder = 0;
    // Lines whose employee ID differs (ignoring case) from the one of the
    // line before, the first line included: in order, the employees seen.
    std::size_t employees = 0;
  };
  virtual Walk StepEmployeeOrder() = 0;

  // Readies `recordNumbers` for Seek(i) without timing; each must exist.
  virtual void PrepareSeeks(std::span<const std::int32_t> recordNumbers) = 0;
  // Finds the line of the i-th prepared record number by its key and
  // answers its elapsed milliseconds.
  virtual std::int32_t Seek(std::size_t i) = 0;

  // Writes all lines as one document file, and replaces all lines by those
  // of a document file once the whole file has been checked sound.
  virtual void Save(const std::string& path) = 0;
  virtual void Open(const std::string& path) = 0;

  // Bytes the engine holds for its lines now.
  virtual std::size_t MemoryBytes() = 0;

  // The pay figures of the cards of `employees` under `pay`. Only the
  // program's own store has them; the others raise.
  virtual TBatchPay PaySummary(const std::vector<std::string>& /*employees*/,
                               const TPayData& /*pay*/) {
    throw std::logic_error("this store computes no pay");
  }
};

// What the process holds now: heap in use (large blocks included) and the
// engine's memory-file pages mapped beside it. Without the engine, the heap
// alone.
std::size_t ProcessMemoryBytes();

std::unique_ptr<TimeLineStore> MakeSqliteStore();
// False while this build has no engine to measure.
bool HorvaneAvailable();
// Only one Horvane store may exist at a time: they share the one time table
// of the engine's memory database, as the program's components do.
std::unique_ptr<TimeLineStore> MakeHorvaneStore();

}  // namespace horvane::bench
