// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/Benchmarks.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>

#include "bench/CommandMemory.h"
#include "bench/FileBytes.h"
#include "bench/RawFileBaseline.h"
#include "bench/RecoveryBench.h"
#include "bench/TimeLineStore.h"
#include "bench/WindowBench.h"
#include "bench/Workload.h"

namespace horvane::bench {

namespace {

std::unique_ptr<TimeLineStore> MakeStore(const std::string& side) {
  if (side == kHorvane) return MakeHorvaneStore();
  if (side == kSqlite) return MakeSqliteStore();
  return nullptr;
}

// One filled store at a time: the measurements of one side and line count
// run one after the other and share it, and a million lines of both engines
// never sit in memory together.
class FilledStores {
 public:
  static FilledStores& Instance() {
    static FilledStores instance;
    return instance;
  }

  TimeLineStore& Get(const std::string& side, std::size_t lines) {
    if (store_ == nullptr || side_ != side || lines_ != lines) {
      store_.reset();
      // The window's tables, and the recovery measurement's, are the same
      // memory tables.
      CloseWindow();
      EndRecoveryBenchmarks();
      store_ = MakeStore(side);
      store_->Append(Workload(lines));
      side_ = side;
      lines_ = lines;
    }
    return *store_;
  }

  // Hands over a store just filled by a measurement.
  void Keep(const std::string& side, std::size_t lines, std::unique_ptr<TimeLineStore> store) {
    store_ = std::move(store);
    side_ = side;
    lines_ = lines;
  }

  void Drop() { store_.reset(); }

 private:
  std::unique_ptr<TimeLineStore> store_;
  std::string side_;
  std::size_t lines_ = 0;
};

// Millisecond sums from day fractions carry rounding crumbs; a part in a
// billion is far below one line's worth.
bool SameSum(std::int64_t measured, std::int64_t expected) {
  const double slack = std::max(1.0, 1e-9 * std::fabs(static_cast<double>(expected)));
  return std::fabs(static_cast<double>(measured - expected)) <= slack;
}

void Append(benchmark::State& state, const std::string& side, std::size_t lines) {
  const auto workload = Workload(lines);
  FilledStores::Instance().Drop();
  CloseWindow();
  EndRecoveryBenchmarks();
  auto store = MakeStore(side);
  std::size_t emptyBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    store->Reset();
    emptyBytes = store->MemoryBytes();
    state.ResumeTiming();
    store->Append(workload);
  }
  const std::size_t fullBytes = store->MemoryBytes();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  state.counters["bytes_per_line"] =
      static_cast<double>(fullBytes - std::min(fullBytes, emptyBytes)) / static_cast<double>(lines);
  if (store->SumAllElapsedMs() != ElapsedMsOfAll(workload)) {
    state.SkipWithError("the appended lines do not add up");
  }
  FilledStores::Instance().Keep(side, lines, std::move(store));
}

void SumEmployee(benchmark::State& state, const std::string& side, std::size_t lines) {
  TimeLineStore& store = FilledStores::Instance().Get(side, lines);
  const std::size_t card = ProbeCard(lines);
  const std::string employee(EmployeeOfCard(card));
  std::int64_t sum = 0;
  for (auto _ : state) {
    sum = store.SumElapsedMs(employee);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  if (!SameSum(sum, ElapsedMsOfCard(Workload(lines), card))) {
    state.SkipWithError("wrong sum for the employee");
  }
}

void SumAll(benchmark::State& state, const std::string& side, std::size_t lines) {
  TimeLineStore& store = FilledStores::Instance().Get(side, lines);
  std::int64_t sum = 0;
  for (auto _ : state) {
    sum = store.SumAllElapsedMs();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  if (!SameSum(sum, ElapsedMsOfAll(Workload(lines)))) state.SkipWithError("wrong sum");
}

void PaySummary(benchmark::State& state, const std::string& side, std::size_t lines) {
  TimeLineStore& store = FilledStores::Instance().Get(side, lines);
  // Every employee of the workload, as the employee list holds them, each
  // with a rate; shifts longer than 6 hours lose 30 minutes, paid time
  // above 8 hours a shift is overtime.
  std::vector<std::string> employees;
  const std::size_t cards = (lines + kLinesPerCard - 1) / kLinesPerCard;
  for (std::size_t card = 0; card < cards; ++card) {
    employees.emplace_back(EmployeeOfCard(card));
  }
  std::sort(employees.begin(), employees.end());
  employees.erase(std::unique(employees.begin(), employees.end()), employees.end());
  TPayData pay;
  TPayRules rules;
  rules.BreakRule = true;
  rules.DailyOvertime = true;
  pay.SetRules(rules);
  std::map<std::string, std::int64_t> rates;
  for (std::size_t i = 0; i < employees.size(); ++i) {
    rates.emplace(employees[i], static_cast<std::int64_t>(1500 + i % 2000));
  }
  pay.SetRates(std::move(rates));
  TBatchPay batch;
  for (auto _ : state) {
    batch = store.PaySummary(employees, pay);
    benchmark::DoNotOptimize(batch.GrossCents);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  // Every line is on a card: paid time and breaks give back every line's
  // elapsed time.
  if (batch.Cards.size() != employees.size() ||
      batch.PaidMs + batch.BreakMs != ElapsedMsOfAll(Workload(lines)) || batch.GrossCents <= 0) {
    state.SkipWithError("the pay summary missed lines");
  }
}

void StepEmployeeOrder(benchmark::State& state, const std::string& side, std::size_t lines) {
  TimeLineStore& store = FilledStores::Instance().Get(side, lines);
  TimeLineStore::Walk walk;
  for (auto _ : state) {
    walk = store.StepEmployeeOrder();
    benchmark::DoNotOptimize(walk);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  const auto workload = Workload(lines);
  if (walk.lines != lines || walk.outOfOrder != 0 || walk.elapsedMs != ElapsedMsOfAll(workload) ||
      walk.employees != EmployeesOf(workload)) {
    state.SkipWithError("the walk missed lines or left the order");
  }
}

void Seek(benchmark::State& state, const std::string& side, std::size_t lines) {
  TimeLineStore& store = FilledStores::Instance().Get(side, lines);
  std::vector<std::int32_t> numbers(kSeeksPerRun);
  std::mt19937 random(42);
  std::uniform_int_distribution<std::int32_t> pick(1, static_cast<std::int32_t>(lines));
  for (auto& number : numbers) number = pick(random);
  store.PrepareSeeks(numbers);
  std::int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) found += store.Seek(i);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * numbers.size()));
  const auto workload = Workload(lines);
  std::int64_t expected = 0;
  for (std::int32_t number : numbers) expected += workload[number - 1].elapsedMs;
  if (found != expected) state.SkipWithError("seeks found the wrong lines");
}

void SaveOpen(benchmark::State& state, const std::string& side, std::size_t lines) {
  TimeLineStore& store = FilledStores::Instance().Get(side, lines);
  const std::string path = ScratchFolder() + "/" + side + ".doc";
  for (auto _ : state) {
    store.Save(path);
    store.Open(path);
  }
  const double bytes = static_cast<double>(FileSize(path));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["document_bytes"] = bytes;
  if (store.SumAllElapsedMs() != ElapsedMsOfAll(Workload(lines))) {
    state.SkipWithError("the document did not come back whole");
  }
}

// The size of Horvane's document of `lines` lines, or SQLite's while this
// build has no engine: the raw baseline moves that many bytes.
std::size_t DocumentBytes(std::size_t lines) {
  static std::map<std::size_t, std::size_t> known;
  auto found = known.find(lines);
  if (found != known.end()) return found->second;
  const std::string side = HorvaneAvailable() ? kHorvane : kSqlite;
  TimeLineStore& store = FilledStores::Instance().Get(side, lines);
  const std::string path = ScratchFolder() + "/size.doc";
  store.Save(path);
  const std::size_t bytes = FileSize(path);
  known[lines] = bytes;
  return bytes;
}

void RawSaveOpen(benchmark::State& state, std::size_t lines) {
  const std::size_t bytes = DocumentBytes(lines);
  FilledStores::Instance().Drop();
  RawFileBaseline baseline(bytes);
  const std::string path = ScratchFolder() + "/raw.doc";
  for (auto _ : state) {
    baseline.Save(path);
    baseline.Open(path);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["document_bytes"] = static_cast<double>(bytes);
  if (!baseline.RoundTripped()) state.SkipWithError("the file did not read back");
}

// From this size on, appends and save_open run a fixed number of times
// instead of the once that Google Benchmark's minimum time would give.
constexpr std::size_t kSteadyLines = 1000000;
constexpr benchmark::IterationCount kSteadyRuns = 3;

using Measurement = void (*)(benchmark::State&, const std::string&, std::size_t);

// An engine error ends that measurement, not the run: it is reported in
// place of the figure, and the tables it may have left behind are dropped.
template <typename Run>
void Guarded(benchmark::State& state, Run&& run) {
  try {
    run();
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    try {
      FilledStores::Instance().Drop();
      CloseWindow();
      EndRecoveryBenchmarks();
    } catch (const std::exception&) {
    }
  }
}

Measurement MeasurementOf(const std::string& name) {
  if (name == kAppend) return Append;
  if (name == kSumEmployee) return SumEmployee;
  if (name == kSumAll) return SumAll;
  if (name == kPaySummary) return PaySummary;
  if (name == kStepEmployeeOrder) return StepEmployeeOrder;
  if (name == kSeek) return Seek;
  if (name == kSaveOpen) return SaveOpen;
  throw std::invalid_argument("no measurement " + name);
}

}  // namespace

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool IsWindowMeasurement(const std::string& measurement) {
  return measurement == kWindowOpen || measurement == kWindowScroll || measurement == kWindowPost ||
         measurement == kWindowUndo;
}

std::string BenchmarkName(const BenchmarkPlan& plan) {
  return plan.measurement + "/" + plan.side + "/" + std::to_string(plan.lines);
}

std::vector<BenchmarkPlan> FullPlan(const std::vector<std::size_t>& lineCounts) {
  std::vector<BenchmarkPlan> plan;
  for (std::size_t lines : lineCounts) {
    for (const char* side : {kSqlite, kHorvane}) {
      for (const char* measurement :
           {kAppend, kSumEmployee, kSumAll, kStepEmployeeOrder, kSeek, kSaveOpen}) {
        plan.push_back({measurement, side, lines});
      }
    }
    plan.push_back({kPaySummary, kHorvane, lines});
    plan.push_back({kSaveOpen, kRawFile, lines});
    plan.push_back({kRecoveryHold, kPostAlone, lines});
    plan.push_back({kRecoveryHold, kHeld, lines});
    plan.push_back({kWindowOpen, kLoad, lines});
    for (const char* measurement : {kWindowOpen, kWindowScroll, kWindowPost, kWindowUndo}) {
      plan.push_back({measurement, kWindow, lines});
    }
  }
  return plan;
}

std::vector<std::string> RegisterBenchmarks(const std::vector<BenchmarkPlan>& plans) {
  std::vector<std::string> skipped;
  const bool haveHorvane = HorvaneAvailable();
  const bool haveWindow = WindowAvailable();
  for (const BenchmarkPlan& plan : plans) {
    const std::string name = BenchmarkName(plan);
    const bool window = IsWindowMeasurement(plan.measurement);
    const bool recovery = plan.measurement == kRecoveryHold;
    if ((plan.side == kHorvane && !haveHorvane) || (window && !haveWindow) ||
        (recovery && !RecoveryAvailable())) {
      skipped.push_back(name);
      continue;
    }
    benchmark::internal::Benchmark* benchmark = nullptr;
    if (window) {
      benchmark = benchmark::RegisterBenchmark(name.c_str(), [plan](benchmark::State& state) {
        Guarded(state, [&] {
          FilledStores::Instance().Drop();
          EndRecoveryBenchmarks();
          MeasureWindow(state, plan);
        });
      });
      // The history's size is the figure, not the time: one round of posts.
      if (plan.measurement == kWindowUndo) benchmark->Iterations(1);
    } else if (recovery) {
      const std::string side = plan.side;
      const std::size_t lines = plan.lines;
      benchmark =
          benchmark::RegisterBenchmark(name.c_str(), [side, lines](benchmark::State& state) {
            Guarded(state, [&] {
              FilledStores::Instance().Drop();
              CloseWindow();
              MeasureRecovery(state, side, lines);
            });
          });
      // A change under measurement waits for the whole write before it
      // (seconds at 1M lines); a few of them tell.
      benchmark->Iterations(side == kHeld ? 8 : 5000);
    } else if (IsCommandPeak(plan.measurement)) {
      const std::string measurement = plan.measurement;
      const std::size_t lines = plan.lines;
      benchmark =
          benchmark::RegisterBenchmark(name.c_str(), [measurement, lines](benchmark::State& state) {
            Guarded(state, [&] { CommandPeak(state, measurement, lines); });
          });
      // One run of the tool tells its peak; more only cost time.
      benchmark->Iterations(1);
    } else if (plan.side == kRawFile) {
      const std::size_t lines = plan.lines;
      benchmark = benchmark::RegisterBenchmark(name.c_str(), [lines](benchmark::State& state) {
        Guarded(state, [&] { RawSaveOpen(state, lines); });
      });
    } else {
      const Measurement measure = MeasurementOf(plan.measurement);
      const std::string side = plan.side;
      const std::size_t lines = plan.lines;
      benchmark = benchmark::RegisterBenchmark(
          name.c_str(), [measure, side, lines](benchmark::State& state) {
            Guarded(state, [&] { measure(state, side, lines); });
          });
    }
    benchmark->Unit(benchmark::kMillisecond);
    // A single run of a second or more is at the mercy of the page cache
    // and the neighbours; the average of a few is not. Both engines (and
    // the raw baseline) get the same count.
    if ((plan.measurement == kSaveOpen || plan.measurement == kAppend ||
         plan.measurement == kWindowOpen) &&
        plan.lines >= kSteadyLines) {
      benchmark->Iterations(kSteadyRuns);
    }
  }
  return skipped;
}

void ReleaseBenchmarkTables() {
  FilledStores::Instance().Drop();
  EndRecoveryBenchmarks();
  EndWindowBenchmarks();
}

}  // namespace horvane::bench
