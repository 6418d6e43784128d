// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/FontMapping.h"

#include <QApplication>
#include <QFontInfo>
#include <QPalette>

#include "app/QtText.h"

namespace horvane::app {
namespace {

// This is a guess from the face's name alone, ignoring case: "Courier New" contains "courier" and
// counts as fixed-pitch even where that face is not installed.
bool LooksFixedPitch(const QString& face) {
  const QString lower = face.toLower();
  return lower.contains(u"courier") || lower.contains(u"mono") || lower.contains(u"fixed") ||
         lower.contains(u"console") || lower.contains(u"terminal");
}

void SetFace(QFont& font, const QString& face, bool fixedPitch) {
  font.setFamily(face);
  // The style hint picks the fallback when the family is missing, so a fixed-pitch name falls back
  // to a fixed-pitch face.
  font.setStyleHint(fixedPitch ? QFont::TypeWriter : QFont::SansSerif);
  font.setFixedPitch(fixedPitch);
}

}  // namespace

QFont DesignedFont(const char* face, int points) {
  QFont font;
  const QString name = QString::fromLatin1(face);
  SetFace(font, name, LooksFixedPitch(name));
  font.setPointSize(points);
  return font;
}

QFont FontFromRecord(const TFontRecord& record) {
  QFont font;
  const QString face = FromStored(record.Face);
  SetFace(font, face, record.Pitch == TFontPitch::Fixed || LooksFixedPitch(face));
  // A positive Size wins; Height is used only when Size is zero or less, and a zero Height leaves
  // the default size. At 96 pixels per inch, a Height of -16 gives 16 × 72 / 96 = 12 points.
  if (record.Size > 0) {
    font.setPointSize(record.Size);
  } else if (record.Height != 0) {
    // A negative height is the character height in pixels at 96 dpi.
    const int pixels = record.Height < 0 ? -record.Height : record.Height;
    font.setPointSizeF(pixels * 72.0 / kFontPixelsPerInch);
  }
  font.setBold(record.Bold);
  font.setItalic(record.Italic);
  return font;
}

TFontRecord RecordFromFont(const QFont& font, const TFontRecord& previous) {
  TFontRecord record = previous;
  if (const auto face = ToStored(font.family())) record.Face = *face;
  int points = font.pointSize();
  // pointSize is -1 for a font sized in pixels, so the size actually resolved is taken from
  // QFontInfo.
  if (points <= 0) points = QFontInfo(font).pointSize();
  record.Size = points;
  record.Height = FontHeightForSize(points);
  record.Bold = font.bold();
  record.Italic = font.italic();
  // Pitch is only ever raised to Fixed here, never lowered, so a fixed pitch from `previous`
  // survives a proportional pick.
  if (QFontInfo(font).fixedPitch()) record.Pitch = TFontPitch::Fixed;
  return record;
}

QColor FontColor(const TFontRecord& record) {
  const auto value = static_cast<std::uint32_t>(record.Color);
  if (record.Color & kSystemColorFlag) {
    const QPalette palette = QApplication::palette();
    switch (value & 0xFF) {
      case 9:  // caption text
      case 14:  // highlighted text
        return palette.color(QPalette::HighlightedText);
      case 17:  // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
      default:
        return palette.color(QPalette::WindowText);
    }
  }
  // A plain colour holds red in the low byte, then green, then blue: 0x00FF8000 gives red 0, green
  // 128, blue 255.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace horvane::app
