// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/TitleWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>

namespace horvane::app {
namespace {

// The window's icon, three buttons and the margins around them in common
// title bars.
constexpr int kTitleBarChrome = 120;

}  // namespace

int TitleBarWidth(const QWidget* window) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + kTitleBarChrome;
}

void KeepTitleWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) {
    KeepTitleWhole(static_cast<QWidget*>(&box));
    return;
  }
  const QMargins margins = grid->contentsMargins();
  const int strut = TitleBarWidth(&box) - margins.left() - margins.right();
  grid->addItem(new QSpacerItem(std::max(strut, 0), 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

void KeepTitleWhole(QWidget* dialog) {
  dialog->setMinimumWidth(std::max(dialog->minimumWidth(), TitleBarWidth(dialog)));
}

}  // namespace horvane::app
