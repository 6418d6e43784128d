// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// THelpWindow: the help pages in a browser with Contents, Back and
// Forward. One window serves every help request of the run.
#pragma once

#include <QWidget>

class QAction;
class QTextBrowser;
class QToolBar;

namespace horvane::shell {

class THelpWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit THelpWindow(QWidget* parent = nullptr);

  QToolBar* ToolBar = nullptr;
  QAction* ContentsButton = nullptr;
  QAction* BackButton = nullptr;
  QAction* ForwardButton = nullptr;
  QTextBrowser* HelpBrowser = nullptr;

  // Pages are read from here.
  void SetFolder(const QString& folder);
  QString Folder() const { return folder_; }

  // Shows `page` of the folder, or the contents when there is no such page
  // (and nothing when the contents are missing too).
  void ShowPage(const QString& page);
  void ShowContents();
  // The page shown, as a file name of the folder; empty for none.
  QString CurrentPage() const;

 private:
  QString folder_;
};

}  // namespace horvane::shell
