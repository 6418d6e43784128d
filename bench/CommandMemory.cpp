// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/CommandMemory.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "bench/Workload.h"

#ifndef HORVANE_CLI_PATH
// An empty path is how CommandPeak tells that the tool was not built into this run; each run is
// then skipped with an error.
#define HORVANE_CLI_PATH ""
#endif

namespace horvane::bench {
namespace {

namespace fs = std::filesystem;

// A folder of the run's own for the CSV, the document and the export.
class TScratch {
 public:
  // mkdtemp fills the Xs of `pattern` in place and creates the folder, so `pattern` then names it;
  // no folder means a throw.
  TScratch() {
    std::string pattern = (fs::temp_directory_path() / "horvane-peak-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    folder_ = pattern;
  }
  ~TScratch() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Path(const char* name) const { return (folder_ / name).string(); }

 private:
  fs::path folder_;
};

// Writes a header, then one CRLF-ended row per workload line; the stream is checked once after all
// rows, so any failed write throws there.
void WriteCsv(const std::string& path, std::size_t lines) {
  std::ofstream out(path, std::ios::binary);
  out << "employee,start,stop\r\n";
  for (const TimeLine& line : Workload(lines)) {
    out << line.Employee() << ',' << line.Start() << ',' << line.Stop() << "\r\n";
  }
  if (!out) throw std::runtime_error("the workload CSV could not be written");
}

// Runs the tool with `args`, its output thrown away; answers its peak
// resident size in bytes.
double PeakOfRun(const std::vector<std::string>& args) {
  // argv points into `program` and `copies`, which live until execv, and ends with the null entry
  // execv needs; `copies` exists because `args` is const.
  std::vector<char*> argv;
  std::string program = HORVANE_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The child silences stdout but keeps stderr; if execv fails it leaves with 127 through _exit,
    // skipping the parent's atexit handlers and buffers.
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 answers this child's usage alone; anything but a normal exit with status 0 throws,
  // naming args.front(), so `args` must not be empty.
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("horvane-cli " + args.front() + " failed");
  }
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

}  // namespace

bool IsCommandPeak(const std::string& measurement) {
  return measurement == kImportPeak || measurement == kExportPeak;
}

void CommandPeak(benchmark::State& state, const std::string& measurement, std::size_t lines) {
  if (std::string(HORVANE_CLI_PATH).empty()) {
    state.SkipWithError("horvane-cli is not in this build");
    return;
  }
  TScratch scratch;
  const std::string csv = scratch.Path("lines.csv");
  const std::string document = scratch.Path("lines.hvn");
  WriteCsv(csv, lines);
  const std::vector<std::string> import = {"import", csv, "-o", document, "--clock", "24"};
  // An export needs the document, so it is imported once before timing; each import iteration
  // rewrites that same document.
  if (measurement == kExportPeak) PeakOfRun(import);
  double peak = 0;
  for (auto _ : state) {
    peak = measurement == kImportPeak
               ? PeakOfRun(import)
               : PeakOfRun({"export", document, "--format", "json", "-o", scratch.Path("x.json")});
  }
  // Both counters come from the last iteration: that run's peak and the document's size after it.
  state.counters["peak_bytes"] = peak;
  state.counters["document_bytes"] = static_cast<double>(fs::file_size(document));
}

}  // namespace horvane::bench
