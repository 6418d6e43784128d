// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Fonts between the settings store and Qt.
//
// The store keeps a font as a plain record (face, colour, height, pitch,
// size, bold, italic); the windows need a QFont and a text colour. A face
// that is not installed here (the stored defaults name faces of another
// desktop) falls back by its style hint to the desktop's sans-serif or
// fixed-pitch face, while the record, and so the settings file, keeps the
// stored name.
#pragma once

#include <QColor>
#include <QFont>

#include "settings/FontText.h"

namespace horvane::app {

QFont FontFromRecord(const TFontRecord& record);

// The record of a font picked in the font dialog. The dialog has no colour,
// so the colour (and a pitch the dialog cannot tell) come from `previous`.
TFontRecord RecordFromFont(const QFont& font, const TFontRecord& previous);

// The text colour of `record`: a plain colour as stored, a system colour as
// the application palette has it (window text for anything unknown).
QColor FontColor(const TFontRecord& record);

// The face of the main window's own controls and of the entry fields as the
// windows are designed, with the same fallback.
QFont DesignedFont(const char* face, int points);

}  // namespace horvane::app
