// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Horvane's entry point.
#include <iostream>

#include "app/ErrorDisplay.h"
#include "app/HorvaneApplication.h"
#include "app/InfoOptions.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/QtPrompt.h"

int main(int argc, char** argv) {
  using namespace horvane::app;
  if (AnswerInfoOption(argc, argv, std::cout)) return 0;
  THorvaneApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Horvane"));
  QApplication::setApplicationVersion(QStringLiteral(HORVANE_VERSION));

  TQtPrompt prompt;
  horvane::InstallPrompt(&prompt);
  // Anything that escapes start-up or the message loop is shown, and the
  // program ends normally.
  RunHandler([&] {
    CreateInstances();
    prompt.SetParentWindow(MainForm);
    MainForm->show();
    QApplication::exec();
  });
  RunHandler([] { DestroyInstances(); });
  horvane::InstallPrompt(nullptr);
  return 0;
}
