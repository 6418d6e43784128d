// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Whole-file writes and reads with the fewest system calls, shared by the
// SQLite side and the raw baseline so that both pay the same for the disk.
#pragma once

#include <cstddef>
#include <string>

namespace horvane::bench {

// Creates or truncates `path` and writes `size` bytes; throws on failure.
void WriteFileBytes(const std::string& path, const void* data, std::size_t size);
// Reads exactly `size` bytes from the start of `path`; throws on failure.
void ReadFileBytes(const std::string& path, void* data, std::size_t size);
std::size_t FileSize(const std::string& path);

// A private folder for the run's document files, removed at exit.
const std::string& ScratchFolder();

}  // namespace horvane::bench
