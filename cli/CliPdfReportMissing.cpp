// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// report, in a build without Qt: the command exists and says why it cannot
// run.
#include "cli/CliCommands.h"

namespace horvane::cli {

int RunReport(const TReportOptions&, std::ostream&, std::ostream& err) {
  err << "horvane-cli: this build has no report printing (it was built without Qt 6)\n";
  return kExitUsage;
}

}  // namespace horvane::cli
