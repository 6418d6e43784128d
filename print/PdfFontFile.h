// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A report font's program as a PDF carries it: a TrueType file made from
// the tables of the face Qt chose, cut down to the glyphs of the
// Windows-1252 characters the report shows, so that a one-page report does
// not carry whole faces.
#pragma once

#include <QRawFont>
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

namespace horvane::print {

struct TPdfFontFile {
  // The TrueType file; empty when the face has no TrueType outlines (a
  // CFF face), which a simple TrueType font in a PDF cannot carry.
  std::string Bytes;
  // From the face's 'head' table, in thousandths of the em.
  int BoxLeft = 0, BoxBottom = 0, BoxRight = 1000, BoxTop = 1000;
  // The face's glyph of each Windows-1252 byte; 0 where it has none.
  std::array<std::uint32_t, 256> Glyphs{};
};

// Builds the file of `raw`'s face with the glyphs of the Windows-1252
// bytes in `used` (and the glyphs they are made of); the size `raw` was
// made at does not matter.
TPdfFontFile MakePdfFontFile(const QRawFont& raw, const std::bitset<256>& used);

// The character of a Windows-1252 byte, through the one converter.
QChar Windows1252Char(unsigned char byte);

}  // namespace horvane::print
