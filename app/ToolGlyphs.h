// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The glyphs above the toolbar captions, drawn here so they look the same
// on every desktop and need no image files.
#pragma once

#include <QIcon>

namespace horvane::app {

enum class TGlyph { Exit, New, Open, Save, Print, Next, Settings, Clock, Minutes, Hundredths, Calculator, Reset };

// `label` is drawn inside the glyphs that carry text (the clock's "12"/"24").
QIcon GlyphIcon(TGlyph glyph, const QString& label = {});

}  // namespace horvane::app
