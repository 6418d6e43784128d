// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ToolGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace horvane::app {
namespace {

// Side of the square pixmap in pixels. Every coordinate in Paint lies within this 24 by 24 box.
constexpr int kSize = 24;

// The size is set in pixels, not points, so the text keeps the same size inside the 24-pixel box.
// The family comes from the painter's current font.
void DrawText(QPainter& p, const QRectF& box, const QString& text, int pixels, QColor color) {
  QFont font = p.font();
  font.setPixelSize(pixels);
  font.setBold(true);
  p.setFont(font);
  p.setPen(color);
  p.drawText(box, Qt::AlignCenter, text);
}

// Every glyph starts with the ink pen, 1.2 wide. A case changes the brush, and sometimes the pen,
// as it draws. Nothing is restored afterwards, because GlyphIcon gives each call a fresh painter.
void Paint(QPainter& p, TGlyph glyph, const QString& label) {
  const QColor ink(0x30, 0x30, 0x30);
  p.setPen(QPen(ink, 1.2));
  switch (glyph) {
    case TGlyph::Exit: {
      p.setBrush(QColor(0xC0, 0x39, 0x2B));
      p.drawRoundedRect(QRectF(3, 3, 13, 18), 2, 2);
      // The arrow is drawn in a thicker black pen with round caps over the red door, and points
      // right out of it.
      p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(10, 12), QPointF(21, 12));
      p.drawLine(QPointF(17, 8), QPointF(21, 12));
      p.drawLine(QPointF(17, 16), QPointF(21, 12));
      break;
    }
    case TGlyph::New: {
      QPainterPath page;
      page.moveTo(5, 2.5);
      page.lineTo(15, 2.5);
      page.lineTo(19.5, 7);
      page.lineTo(19.5, 21.5);
      page.lineTo(5, 21.5);
      page.closeSubpath();
      p.setBrush(Qt::white);
      p.drawPath(page);
      // These two lines mark the fold of the page's cut corner.
      p.drawLine(QPointF(15, 2.5), QPointF(15, 7));
      p.drawLine(QPointF(15, 7), QPointF(19.5, 7));
      break;
    }
    case TGlyph::Open: {
      p.setBrush(QColor(0xE8, 0xB9, 0x3C));
      p.drawRect(QRectF(2.5, 6.5, 19, 14));
      p.setBrush(QColor(0xF5, 0xD3, 0x6B));
      p.drawRect(QRectF(2.5, 4.5, 8, 3));
      break;
    }
    case TGlyph::Save: {
      p.setBrush(QColor(0x2E, 0x5C, 0x9A));
      p.drawRoundedRect(QRectF(3, 3, 18, 18), 1.5, 1.5);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 3.5, 10, 6));
      p.setBrush(QColor(0xD0, 0xD0, 0xD0));
      p.drawRect(QRectF(6, 13, 12, 7.5));
      break;
    }
    case TGlyph::Print: {
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 3, 10, 7));
      p.setBrush(QColor(0x90, 0x90, 0x90));
      p.drawRoundedRect(QRectF(2.5, 9, 19, 9), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 15, 10, 6.5));
      break;
    }
    case TGlyph::Next: {
      p.setBrush(QColor(0x27, 0xAE, 0x60));
      QPolygonF arrow;
      arrow << QPointF(5, 4) << QPointF(17, 12) << QPointF(5, 20);
      p.drawPolygon(arrow);
      p.drawRect(QRectF(17.5, 4, 2.5, 16));
      break;
    }
    case TGlyph::Settings: {
      p.setBrush(QColor(0x7F, 0x8C, 0x8D));
      // save and restore enclose the translate and eight turns of 45 degrees, one full circle of
      // teeth. Without them the rings drawn next would be shifted and rotated.
      p.save();
      p.translate(12, 12);
      for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.8, -10.5, 3.6, 5));
        p.rotate(45);
      }
      p.restore();
      p.drawEllipse(QPointF(12, 12), 7, 7);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
      break;
    }
    case TGlyph::Clock: {
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(12, 12), 10, 10);
      DrawText(p, QRectF(2, 2, 20, 20), label, 10, ink);
      break;
    }
    case TGlyph::Minutes:
      DrawText(p, QRectF(0, 0, kSize, kSize), QStringLiteral("h:m"), 11, ink);
      break;
    case TGlyph::Hundredths:
      DrawText(p, QRectF(0, 0, kSize, kSize), QStringLiteral(".00"), 11, ink);
      break;
    case TGlyph::Calculator: {
      p.setBrush(QColor(0xEC, 0xF0, 0xF1));
      p.drawRoundedRect(QRectF(4.5, 2.5, 15, 19), 2, 2);
      p.setBrush(QColor(0x9B, 0xC5, 0x8B));
      p.drawRect(QRectF(7, 5, 10, 4));
      p.setBrush(ink);
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
          // This is a 3 by 3 key grid stepping 3.6 across and 3.4 down. The last column starts at
          // 14.4 and ends at 16.4, inside the display's 7 to 17.
          p.drawRect(QRectF(7.2 + column * 3.6, 11 + row * 3.4, 2, 1.8));
        }
      }
      break;
    }
    case TGlyph::Reset: {
      p.setPen(QPen(ink, 1));
      // Three vertical lines at x 3, 8 and 13, each running from y 3 to 13.
      for (int x : {3, 8, 13}) p.drawLine(x, 3, x, 13);
      break;
    }
  }
}

}  // namespace

QIcon GlyphIcon(TGlyph glyph, const QString& label) {
  QPixmap pixmap(kSize, kSize);
  // The transparent fill leaves only the drawn strokes visible. end() finishes painting before the
  // pixmap is wrapped in the icon.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  Paint(painter, glyph, label);
  painter.end();
  return QIcon(pixmap);
}

}  // namespace horvane::app
