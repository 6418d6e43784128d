// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The full integrity check of one open table: its indexes against its
// records and its blobs.
#pragma once

#include <string>
#include <vector>

#include "engine/public/EngineTable.h"

namespace horvane {

// Every problem found in the open `table`, one text each; empty when the
// table is sound. Changes nothing.
std::vector<std::string> CheckTableIntegrity(engine::TEngineTable& table);

}  // namespace horvane
