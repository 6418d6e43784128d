// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/PeakMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace horvane::bench {

namespace {

// A "Name:   value kB" line of /proc/self/status, in bytes.
std::optional<std::size_t> StatusBytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, name.size() + 1, name + ":") != 0) continue;
    std::istringstream value(line.substr(name.size() + 1));
    std::size_t kilobytes = 0;
    if (value >> kilobytes) return kilobytes * 1024;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> StartPeakWatch() {
  {
    // "5" sets the high-water mark back to the resident size.
    std::ofstream reset("/proc/self/clear_refs");
    if (!(reset << "5" << std::flush)) return std::nullopt;
  }
  const std::optional<std::size_t> resident = StatusBytes("VmRSS");
  const std::optional<std::size_t> mark = StatusBytes("VmHWM");
  // A mark the reset did not move says the kernel does not keep one to set
  // back.
  if (!resident || !mark || *mark > *resident + (std::size_t{1} << 20)) return std::nullopt;
  return resident;
}

std::size_t PeakSince(std::size_t start) {
  const std::size_t mark = StatusBytes("VmHWM").value_or(0);
  return mark > start ? mark - start : 0;
}

}  // namespace horvane::bench
