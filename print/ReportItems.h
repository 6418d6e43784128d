// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a laid-out report is made of: pages of text, rule and shade items.
//
// The layout is plain data so that it can be checked item by item without
// drawing, and drawn the same way on the screen, a printer or a PDF.
// Coordinates are whole pixels at 96 pixels per inch from the top left
// corner of the sheet, margins included. Text is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace horvane::print {

// The resolution the report is laid out at.
inline constexpr int kReportPixelsPerInch = 96;

struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool operator==(const TRect&) const = default;
};

struct TReportFont {
  std::string Face = "Courier New";
  // The character height in pixels.
  int PixelHeight = 13;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  // 0x00RRGGBB.
  std::uint32_t Color = 0;

  bool operator==(const TReportFont&) const = default;
};

enum class TAlignment { Left, Center, Right };

struct TTextItem {
  TRect Box;
  std::string Text;
  TReportFont Font;
  TAlignment Alignment = TAlignment::Left;
};

// A horizontal rule along the top of its box.
struct TLineItem {
  TRect Box;
};

// A grey rectangle under a band. Level 1 is the lightest of six shades.
struct TShadeItem {
  TRect Box;
  int Level = 0;
};

using TReportItem = std::variant<TShadeItem, TLineItem, TTextItem>;

// The grey of a shade level, 0 (white) to 255.
int ShadeGray(int level);

struct TReportPage {
  int Number = 0;
  // In painting order: shades first within a band, so text stays on top.
  std::vector<TReportItem> Items;
};

struct TPageSetup {
  // US Letter, portrait.
  int Width = 816;
  int Height = 1056;
  // Half an inch on every side.
  int LeftMargin = 48;
  int TopMargin = 48;
  int RightMargin = 48;
  int BottomMargin = 48;

  int PrintableWidth() const { return Width - LeftMargin - RightMargin; }
  int PrintableBottom() const { return Height - BottomMargin; }
};

struct TReportLayout {
  TPageSetup Page;
  std::vector<TReportPage> Pages;
};

}  // namespace horvane::print
