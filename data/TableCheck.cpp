// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/TableCheck.h"

namespace horvane {

std::vector<std::string> CheckTableIntegrity(engine::TEngineTable& table) {
  // The table's own check covers its blobs as well.
  return table.CheckIntegrity();
}

}  // namespace horvane
