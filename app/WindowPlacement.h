// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the main window was and how big, kept per user beside the grid's
// column layout (UserSettings.h) and brought back at the next start, but
// only on a screen that can show it.
//
// The text is "left,top,width,height,maximised" in pixels of the window's
// area without its frame, the size it has when not maximised; for example
// "120,80,1000,700,0".
#pragma once

#include <QList>
#include <QRect>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace horvane::app {

inline constexpr std::string_view kWindowPlacementValue = "MainFormPlacement";

struct TWindowPlacement {
  QRect Normal;
  bool Maximised = false;
  bool operator==(const TWindowPlacement&) const = default;
};

std::string PlacementText(const TWindowPlacement& placement);
// Nothing for a text that is not five whole numbers with a positive size.
std::optional<TWindowPlacement> ParsePlacement(const std::string& text);

// Where a window of `placement` goes among the screens' available areas:
// its place when one screen holds it whole; its size centred on the first
// screen that can hold that size; nothing when no screen can hold it, or
// when it is below `minimum`.
std::optional<QRect> PlaceOnScreens(const TWindowPlacement& placement, const QList<QRect>& screens,
                                    const QSize& minimum);

// The window's placement from the user settings, when a screen of this
// desktop can show it; true when it was restored.
bool RestoreWindowPlacement(QWidget* window);
// The window's placement into the user settings; silently nothing when
// they cannot be written.
void StoreWindowPlacement(const QWidget* window);

}  // namespace horvane::app
