// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs a fuzz target over saved inputs without libFuzzer, so that builds
// made with any compiler replay the corpora and the saved crash cases.
//
// Usage: fuzz-<name> <file or folder>...
// Folders are read one level deep, in name order, so that a failure names the
// same input on every machine. A target signals a fault by crashing or
// aborting; reaching the end means every input passed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsUnder(const fs::path& path) {
  std::vector<fs::path> inputs;
  if (fs::is_directory(path)) {
    for (const auto& entry : fs::directory_iterator(path)) {
      // Dot files are notes for people (.gitkeep), not inputs.
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
        inputs.push_back(entry.path());
      }
    }
    std::sort(inputs.begin(), inputs.end());
  } else {
    inputs.push_back(path);
  }
  return inputs;
}

bool RunOne(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A heap copy of exactly the input's size, so that a sanitizer build sees a
  // read past its end just as libFuzzer would.
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  std::uint8_t* start = data.empty() ? nullptr : data.data();
  LLVMFuzzerTestOneInput(start, data.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    if (!fs::exists(argv[i], error)) {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      ok = false;
      continue;
    }
    for (const fs::path& input : InputsUnder(argv[i])) {
      // Named before the run, so that the last line shown before a crash is
      // the input that caused it.
      std::fprintf(stderr, "replaying %s\n", input.c_str());
      ok = RunOne(input) && ok;
      ++count;
    }
  }
  std::printf("%zu inputs replayed\n", count);
  return ok ? 0 : 1;
}
