// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Invariant checks for fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run when a property that must hold for every input fails. An
// abort is what both libFuzzer and the replay driver report as a failure,
// and it keeps the input that caused it. Unlike assert it stays on in
// Release builds.
#define HORVANE_FUZZ_CHECK(condition)                                                    \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
