// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/HelpWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/HelpTopics.h"

namespace horvane::shell {

// The window is created with the Qt::Window flag, so it stays a separate top-level window even
// when HelpRouter gives it a modal dialog as parent. The toolbar sits above the browser, and the
// browser's stretch of 1 gives it all extra height.
THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("HelpWindow");
  setWindowTitle(QStringLiteral("Horvane Help"));
  resize(680, 560);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  ToolBar = new QToolBar(this);
  ToolBar->setObjectName("HelpToolBar");
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ContentsButton = ToolBar->addAction(QStringLiteral("&Contents"));
  ContentsButton->setObjectName("ContentsButton");
  ContentsButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
  BackButton = ToolBar->addAction(QStringLiteral("&Back"));
  BackButton->setObjectName("BackButton");
  BackButton->setShortcut(QKeySequence::Back);
  ForwardButton = ToolBar->addAction(QStringLiteral("&Forward"));
  ForwardButton->setObjectName("ForwardButton");
  ForwardButton->setShortcut(QKeySequence::Forward);
  layout->addWidget(ToolBar);

  HelpBrowser = new QTextBrowser(this);
  HelpBrowser->setObjectName("HelpBrowser");
  HelpBrowser->setAccessibleName(QStringLiteral("Help"));
  // Pages link to each other; a link to the web goes to the browser.
  HelpBrowser->setOpenExternalLinks(true);
  layout->addWidget(HelpBrowser, 1);

  // Back and Forward start disabled. The two availability signals connected below enable them only
  // once the browser's history has somewhere to go.
  BackButton->setEnabled(false);
  ForwardButton->setEnabled(false);
  connect(ContentsButton, &QAction::triggered, this, [this] { ShowContents(); });
  connect(BackButton, &QAction::triggered, HelpBrowser, &QTextBrowser::backward);
  connect(ForwardButton, &QAction::triggered, HelpBrowser, &QTextBrowser::forward);
  connect(HelpBrowser, &QTextBrowser::backwardAvailable, BackButton, &QAction::setEnabled);
  connect(HelpBrowser, &QTextBrowser::forwardAvailable, ForwardButton, &QAction::setEnabled);
  // The window title follows each new page's own title. A page without one, or a cleared browser,
  // leaves just the program's name.
  connect(HelpBrowser, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = HelpBrowser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Horvane Help")
                                   : QStringLiteral("Horvane Help - ") + title);
  });
}

void THelpWindow::SetFolder(const QString& folder) {
  folder_ = folder;
}

// The page is looked up as folder_ + "/" + page, and only a regular file there is loaded. An empty
// or missing page falls back to the contents. A missing contents page clears the browser, which
// ends the ShowContents → ShowPage chain instead of recursing.
void THelpWindow::ShowPage(const QString& page) {
  const QString path = folder_ + u'/' + page;
  if (!page.isEmpty() && QFileInfo(path).isFile()) {
    HelpBrowser->setSource(QUrl::fromLocalFile(path));
  } else if (page != kHelpContentsPage) {
    ShowContents();
  } else {
    HelpBrowser->clear();
  }
}

void THelpWindow::ShowContents() {
  ShowPage(kHelpContentsPage);
}

// Only the last path segment of the browser's source URL is returned. A page reached through a
// link into a subfolder therefore reports its bare file name.
QString THelpWindow::CurrentPage() const {
  const QUrl source = HelpBrowser->source();
  return source.fileName();
}

}  // namespace horvane::shell
