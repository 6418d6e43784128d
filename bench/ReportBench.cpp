// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The report's cost against the CSV export, both as horvane-cli runs them
// on the same saved document of 100,000 lines: load the document, then lay
// the report out and write its PDF, or write every line as CSV. Registered
// on its own when the program starts, so it runs in every plan.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <sstream>

#include "bench/Benchmarks.h"
#include "bench/FileBytes.h"
#include "bench/ReportGoal.h"
#include "bench/TimeLineStore.h"
#include "bench/Workload.h"
#include "cli/CliCommands.h"

namespace horvane::bench {
namespace {

constexpr std::size_t kLines = 100000;

// The document both commands read, saved once. The filled benchmark
// tables go first: the commands open the program's time table themselves.
const std::string& Document() {
  static std::string path;
  if (path.empty()) {
    ReleaseBenchmarkTables();
    auto store = MakeHorvaneStore();
    store->Append(Workload(kLines));
    path = ScratchFolder() + "/report.hvn";
    store->Save(path);
  }
  ReleaseBenchmarkTables();
  return path;
}

// Made once and kept: the tool makes its application object per command,
// which is start-up cost, not the report's.
void EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "horvane-bench";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

void ExportCsv(benchmark::State& state) {
  const std::string& document = Document();
  const std::string out = ScratchFolder() + "/report.csv";
  for (auto _ : state) {
    std::ostringstream text, err;
    if (cli::RunExport(document, "csv", out, text, err) != cli::kExitOk) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
}

void ReportPdf(benchmark::State& state) {
  const std::string& document = Document();
  EnsureApplication();
  cli::TReportOptions options;
  options.File = document;
  options.OutPath = ScratchFolder() + "/report.pdf";
  for (auto _ : state) {
    std::ostringstream text, err;
    if (cli::RunReport(options, text, err) != cli::kExitOk) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
  state.counters["pdf_bytes"] = static_cast<double>(FileSize(options.OutPath));
}

[[maybe_unused]] const bool kRegistered = [] {
  benchmark::RegisterBenchmark(kExportCsv, ExportCsv)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kReportPdf, ReportPdf)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace horvane::bench
