// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include "settings/UserSettings.h"

namespace horvane::app {

// Writes the five fields comma-separated, so a window at 120,80, 1000 by 700, not maximised, gives
// "120,80,1000,700,0", the form ParsePlacement reads back.
std::string PlacementText(const TWindowPlacement& placement) {
  const QRect& r = placement.Normal;
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) +
         "," + std::to_string(r.height()) + "," + (placement.Maximised ? "1" : "0");
}

std::optional<TWindowPlacement> ParsePlacement(const std::string& text) {
  const QStringList parts = QString::fromStdString(text).split(u',');
  // Exactly four commas are needed; "1,2,3" or a trailing comma gives another count and fails
  // here.
  if (parts.size() != 5) return std::nullopt;
  int values[5] = {};
  for (int i = 0; i < 5; ++i) {
    bool ok = false;
    // Spaces around a number are trimmed away, but an empty or non-integer part rejects the whole
    // text.
    values[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
  }
  // Left and top may be negative; only the size must be positive and the flag 0 or 1.
  if (values[2] <= 0 || values[3] <= 0 || (values[4] != 0 && values[4] != 1)) return std::nullopt;
  return TWindowPlacement{QRect(values[0], values[1], values[2], values[3]), values[4] == 1};
}

std::optional<QRect> PlaceOnScreens(const TWindowPlacement& placement, const QList<QRect>& screens,
                                    const QSize& minimum) {
  const QRect& wanted = placement.Normal;
  // A stored size below the window's minimum is refused rather than grown.
  if (wanted.width() < minimum.width() || wanted.height() < minimum.height()) return std::nullopt;
  for (const QRect& screen : screens) {
    if (screen.contains(wanted)) return wanted;
  }
  // A screen that went away, or moved: the size where it fits.
  for (const QRect& screen : screens) {
    // For example, 1000 by 700 on a 1920 by 1040 screen at 0,0 gets its top left at 460,170.
    if (wanted.width() <= screen.width() && wanted.height() <= screen.height()) {
      QRect centred(QPoint(0, 0), wanted.size());
      centred.moveCenter(screen.center());
      return centred;
    }
  }
  return std::nullopt;
}

bool RestoreWindowPlacement(QWidget* window) {
  std::string text;
  if (ReadUserSetting(kGridLayoutKey, kWindowPlacementValue, text) != TUserSettingRead::Read) {
    return false;
  }
  const std::optional<TWindowPlacement> placement = ParsePlacement(text);
  if (!placement) return false;
  QList<QRect> screens;
  // Available geometry leaves out the taskbars and docks, so a restored window is not placed under
  // them.
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  const std::optional<QRect> where = PlaceOnScreens(*placement, screens, window->minimumSize());
  if (!where) return false;
  window->setGeometry(*where);
  // The normal rectangle is set first, so leaving the maximised state returns to it.
  if (placement->Maximised) window->setWindowState(window->windowState() | Qt::WindowMaximized);
  return true;
}

void StoreWindowPlacement(const QWidget* window) {
  const bool maximised = window->isMaximized();
  // A maximised window stores its normal rectangle, and the flag restores the maximised state.
  const QRect normal = maximised ? window->normalGeometry() : window->geometry();
  // An invalid geometry is not written, and the setting already stored stays as it was.
  if (!normal.isValid()) return;
  WriteUserSetting(kGridLayoutKey, kWindowPlacementValue, PlacementText({normal, maximised}));
}

}  // namespace horvane::app
