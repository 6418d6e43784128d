// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The peak memory of horvane-cli's commands against the size of the
// document they make or read.
//
// Each run starts the installed tool as a child process on a workload
// written as CSV, so that the peak is the whole command's: its reading,
// its tables and its writing. The benchmark's counters carry the peak
// resident size ("peak_bytes") and the document's size ("document_bytes").
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace horvane::bench {

// The measurements, by the first part of their names: "import" of the CSV
// into a document, "export --format json" of that document.
inline constexpr const char* kImportPeak = "import_peak";
inline constexpr const char* kExportPeak = "export_peak";

bool IsCommandPeak(const std::string& measurement);

// Runs the command of `measurement` on `lines` workload lines once per
// iteration; an error when the tool is not there or fails.
void CommandPeak(benchmark::State& state, const std::string& measurement, std::size_t lines);

}  // namespace horvane::bench
