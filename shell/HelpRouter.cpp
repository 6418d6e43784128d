// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/HelpRouter.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

#include "shell/HelpTopics.h"
#include "shell/HelpWindow.h"

#ifndef HORVANE_HELP_FROM_BIN
#define HORVANE_HELP_FROM_BIN "../share/horvane/help"
#endif

namespace horvane::shell {
namespace {

QString helpFolder;
QPointer<THelpWindow> theWindow;

// The window, made on first use and, while a modal dialog is up, owned by
// that dialog: a window outside it would take no input until it closed.
THelpWindow* ReadyWindow() {
  QWidget* owner = QApplication::activeModalWidget();
  if (!theWindow) {
    theWindow = new THelpWindow(owner);
    theWindow->setAttribute(Qt::WA_DeleteOnClose, false);
  } else if (theWindow->parentWidget() != owner) {
    theWindow->setParent(owner, Qt::Window);
  }
  theWindow->SetFolder(HelpFolder());
  return theWindow;
}

}  // namespace

QString DefaultHelpFolder() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                         QStringLiteral(HORVANE_HELP_FROM_BIN));
}

void SetHelpFolder(const QString& folder) {
  helpFolder = folder;
}

QString HelpFolder() {
  return helpFolder.isEmpty() ? DefaultHelpFolder() : helpFolder;
}

void ShowHelpContents() {
  THelpWindow* help = ReadyWindow();
  help->ShowContents();
  help->setAttribute(Qt::WA_ShowWithoutActivating, false);
  help->show();
  help->raise();
  help->activateWindow();
}

void ShowHelpTopicInFront(int topic) {
  THelpWindow* help = ReadyWindow();
  help->ShowPage(HelpPageOf(topic));
  help->setAttribute(Qt::WA_ShowWithoutActivating, false);
  help->show();
  help->raise();
  help->activateWindow();
}

void ShowHelpTopic(int topic) {
  THelpWindow* help = ReadyWindow();
  help->ShowPage(HelpPageOf(topic));
  if (!help->isVisible()) {
    help->setAttribute(Qt::WA_ShowWithoutActivating, true);
    help->show();
  }
  help->raise();
}

THelpWindow* HelpWindow() {
  return theWindow;
}

}  // namespace horvane::shell
