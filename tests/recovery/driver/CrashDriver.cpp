// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Keys lines in through the data module as the window does, waits until
// its recovery document is written, and then kills itself with SIGKILL: a
// program that never gets to end normally.
//
//   recovery_crash_driver FOLDER LINES
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "data/CardEntry.h"
#include "data/DM.h"
#include "data/DocumentFile.h"
#include "driver/CrashWork.h"
#include "recovery/RecoveryKeeper.h"

int main(int argc, char** argv) {
  using namespace horvane;
  namespace crash = horvane::testing::crash;
  if (argc != 3) {
    std::cerr << "usage: recovery_crash_driver FOLDER LINES\n";
    return 2;
  }
  const int lines = std::atoi(argv[2]);
  TDM dm;
  TDocumentState state;
  TMemorySettingsLines settings({"[Settings]", crash::kSettingsLine});
  TCurrentSettings inForce;
  TDocumentContext context{dm, state, settings, inForce};
  dm.CurrentEmployee = [&state] { return state.CurrentEmployee; };
  dm.OpenTimeTables();
  for (const char* id : crash::kEmployees) state.AddEmployee(id);
  state.PayDate = crash::kPayDate;
  state.DocumentPath = crash::kDocumentPath;

  recovery::TRecoveryKeeper keeper(context, argv[1]);
  TimeSettings clock24;
  clock24.Clock24 = true;
  for (int i = 0; i < lines; ++i) {
    state.CurrentEmployee = crash::kEmployees[i % 2];
    PostTimeLine(dm, state, "06:00", crash::StopText(i), clock24, false);
    // The window's timer, now and then while the operator types.
    if (i % 500 == 0) keeper.Tick();
  }
  keeper.WriteNow();
  if (keeper.Writer().LastOutcome() != std::optional<bool>(true)) {
    std::cerr << "the recovery document was not written\n";
    return 1;
  }
  std::raise(SIGKILL);
  return 3;
}
