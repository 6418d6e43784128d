// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The peak resident memory of a stretch of this process's own work, from
// the kernel's high-water mark, which can be set back to the present.
#pragma once

#include <cstddef>
#include <optional>

namespace horvane::bench {

// Sets the process's high-water mark back to what it holds now and answers
// that (bytes); nothing where the system cannot (no /proc, or no reset).
std::optional<std::size_t> StartPeakWatch();

// The most the process held since StartPeakWatch answered `start`, beyond
// `start` (bytes).
std::size_t PeakSince(std::size_t start);

}  // namespace horvane::bench
