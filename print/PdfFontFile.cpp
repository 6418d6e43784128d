// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/PdfFontFile.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <set>
#include <vector>

#include "engine/public/TextCodec.h"

namespace horvane::print {
namespace {

// Big-endian, as TrueType stores numbers: bytes 0x01 0x02 read as 258. Reading past the end gives
// 0, so a truncated table yields zeros and never reads out of bounds.
std::uint32_t Read16(const QByteArray& data, qsizetype at) {
  if (at + 2 > data.size()) return 0;
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) << 8) |
         static_cast<unsigned char>(data[at + 1]);
}

std::uint32_t Read32(const QByteArray& data, qsizetype at) {
  return (Read16(data, at) << 16) | Read16(data, at + 2);
}

// Two's complement of the 16 bits: 0xFFFF gives -1.
int ReadSigned16(const QByteArray& data, qsizetype at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(Read16(data, at)));
}

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}

void Pad4(std::string& out) {
  while (out.size() % 4 != 0) out += '\0';
}

// The TrueType table check sum: the data read as big-endian 32-bit words, the last one padded with
// zeros, summed with wraparound. A single byte 0x01 sums to 0x01000000.
std::uint32_t CheckSum(std::string_view data) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      word = (word << 8) | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0u);
    }
    sum += word;
  }
  return sum;
}

// The glyphs a composite glyph is built from.
void AddComponents(const QByteArray& glyph, std::vector<std::uint32_t>& pending) {
  // A glyph header is 10 bytes, and a negative contour count marks a composite. Simple, empty or
  // short glyphs add nothing.
  if (glyph.size() < 10 || ReadSigned16(glyph, 0) >= 0) return;
  constexpr std::uint32_t kWords = 0x1, kScale = 0x8, kMore = 0x20, kXyScale = 0x40,
                          kTwoByTwo = 0x80;
  // Each component is a 4-byte flags and glyph pair, then two arguments of 2 bytes each (kWords)
  // or 1 byte each, then a 2-, 4- or 8-byte transform. The walk stops on truncation or when kMore
  // is clear.
  qsizetype at = 10;
  std::uint32_t flags = 0;
  do {
    if (at + 4 > glyph.size()) return;
    flags = Read16(glyph, at);
    pending.push_back(Read16(glyph, at + 2));
    at += 4 + ((flags & kWords) != 0 ? 4 : 2);
    if ((flags & kScale) != 0)
      at += 2;
    else if ((flags & kXyScale) != 0)
      at += 4;
    else if ((flags & kTwoByTwo) != 0)
      at += 8;
  } while ((flags & kMore) != 0);
}

// 'glyf' and 'loca' with every glyph but `wanted` (and their parts) left
// empty; glyph numbers stay as they are, so 'cmap' and 'hmtx' still fit.
// The new 'loca' has long offsets.
bool CutGlyphs(const QByteArray& glyf, const QByteArray& loca, int numGlyphs, bool longLoca,
               std::vector<std::uint32_t> pending, std::string& newGlyf, std::string& newLoca) {
  // Short 'loca' entries hold half the byte offset.
  const auto offset = [&](int glyph) -> qsizetype {
    return longLoca ? Read32(loca, glyph * 4) : Read16(loca, glyph * 2) * 2;
  };
  // 'loca' needs numGlyphs + 1 entries: 3 glyphs with short offsets need 8 bytes.
  if (loca.size() < (numGlyphs + 1) * (longLoca ? 4 : 2)) return false;
  std::vector<bool> keep(static_cast<std::size_t>(numGlyphs), false);
  // A work list. The keep flag makes each glyph count once, which also ends cycles among
  // composites, and numbers past numGlyphs are ignored.
  while (!pending.empty()) {
    const std::uint32_t glyph = pending.back();
    pending.pop_back();
    if (glyph >= keep.size() || keep[glyph]) continue;
    keep[glyph] = true;
    const int g = static_cast<int>(glyph);
    AddComponents(glyf.mid(offset(g), offset(g + 1) - offset(g)), pending);
  }
  // Each entry is newGlyf's size before that glyph is added, so a dropped glyph's entry equals the
  // next one and its length is zero. Padding keeps every offset a multiple of 4.
  for (int g = 0; g < numGlyphs; ++g) {
    Put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
    const qsizetype begin = offset(g), end = offset(g + 1);
    if (!keep[static_cast<std::size_t>(g)] || end <= begin || end > glyf.size()) continue;
    newGlyf.append(glyf.constData() + begin, static_cast<std::size_t>(end - begin));
    Pad4(newGlyf);
  }
  // The closing entry gives the last glyph its end.
  Put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
  return true;
}

}  // namespace

// One byte through the shared Windows-1252 converter; a null QChar when the converter gives no
// text.
QChar Windows1252Char(unsigned char byte) {
  const char stored[1] = {static_cast<char>(byte)};
  const QString text = QString::fromUtf8(engine::Windows1252ToUtf8(std::string_view(stored, 1)));
  return text.isEmpty() ? QChar() : text[0];
}

TPdfFontFile MakePdfFontFile(const QRawFont& raw, const std::bitset<256>& used) {
  TPdfFontFile file;
  QString characters;
  // All 256 byte characters in order, so the index at position i is taken as byte i's glyph.
  for (int byte = 0; byte < 256; ++byte) {
    characters += Windows1252Char(static_cast<unsigned char>(byte));
  }
  const QList<quint32> glyphs = raw.glyphIndexesForString(characters);
  for (qsizetype i = 0; i < glyphs.size() && i < 256; ++i) {
    file.Glyphs[static_cast<std::size_t>(i)] = glyphs[i];
  }

  const QByteArray head = raw.fontTable("head");
  const QByteArray maxp = raw.fontTable("maxp");
  const QByteArray glyf = raw.fontTable("glyf");
  const QByteArray loca = raw.fontTable("loca");
  // Without these tables only Glyphs is filled and Bytes stays empty.
  if (head.size() < 54 || maxp.size() < 6 || glyf.isEmpty() || loca.isEmpty()) return file;
  // Units per em is at 'head' offset 18 and raised to at least 16, which keeps the division from
  // being by zero. An xMin of -200 at 2048 units gives -200000 / 2048 = -97.
  const int unitsPerEm = std::max<int>(16, static_cast<int>(Read16(head, 18)));
  const auto thousandths = [&](qsizetype at) { return ReadSigned16(head, at) * 1000 / unitsPerEm; };
  file.BoxLeft = thousandths(36);
  file.BoxBottom = thousandths(38);
  file.BoxRight = thousandths(40);
  file.BoxTop = thousandths(42);

  // Glyph 0, which TrueType keeps for characters a face lacks, is always kept.
  std::vector<std::uint32_t> wanted{0};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    if (used[byte]) wanted.push_back(file.Glyphs[byte]);
  }
  std::string newGlyf, newLoca;
  // The glyph count is at 'maxp' offset 4, and a nonzero indexToLocFormat at 'head' offset 50
  // means long offsets.
  if (!CutGlyphs(glyf, loca, static_cast<int>(Read16(maxp, 4)), ReadSigned16(head, 50) != 0, wanted,
                 newGlyf, newLoca)) {
    return file;
  }
  std::string newHead = head.toStdString();
  // Long 'loca' offsets; the whole file's check sum is set below.
  newHead[50] = 0;
  newHead[51] = 1;
  // Bytes 8 to 11 are checkSumAdjustment, zeroed so that they take no part in the sums below.
  std::fill(newHead.begin() + 8, newHead.begin() + 12, '\0');

  // What a viewer needs to draw and hint the glyphs and find them by
  // character; the names of the face and of its glyphs (the largest
  // tables after the outlines) and the tables for kerning and layout,
  // which the report does not use, stay out.
  struct TTable {
    const char* Tag;
    std::string Data;
  };
  std::vector<TTable> tables;
  // The tags are in ascending byte order, as a table directory lists them.
  for (const char* tag : {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca",
                          "maxp", "post", "prep"}) {
    std::string data;
    if (tag == std::string_view("glyf")) {
      data = std::move(newGlyf);
    } else if (tag == std::string_view("loca")) {
      data = std::move(newLoca);
    } else if (tag == std::string_view("head")) {
      data = newHead;
    } else if (tag == std::string_view("post")) {
      // Version 3: the face's metrics without glyph names.
      data = raw.fontTable(tag).left(32).toStdString();
      if (data.size() == 32)
        data.replace(0, 4, std::string("\0\3\0\0", 4));
      else
        data.clear();
    } else {
      data = raw.fontTable(tag).toStdString();
    }
    // Tables the face lacks are left out of the directory.
    if (!data.empty()) tables.push_back({tag, std::move(data)});
  }

  // The search fields: power is the largest power of two not above count. With 12 tables, power is
  // 8 and log is 3, giving a searchRange of 128 and a rangeShift of 192 - 128 = 64.
  const auto count = static_cast<std::uint32_t>(tables.size());
  std::uint32_t power = 1, log = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log;
  }
  std::string& out = file.Bytes;
  Put32(out, 0x00010000);
  Put16(out, count);
  Put16(out, power * 16);
  Put16(out, log);
  Put16(out, count * 16 - power * 16);
  // Data begins after the 12-byte header and the 16-byte entries. Each offset then moves by the
  // length rounded up to 4, matching Pad4 below, while the stored length stays unrounded.
  std::uint32_t at = 12 + count * 16;
  std::size_t headAt = 0;
  for (const TTable& table : tables) {
    out.append(table.Tag, 4);
    Put32(out, CheckSum(table.Data));
    Put32(out, at);
    Put32(out, static_cast<std::uint32_t>(table.Data.size()));
    if (table.Tag == std::string_view("head")) headAt = at;
    at += static_cast<std::uint32_t>((table.Data.size() + 3) / 4 * 4);
  }
  for (const TTable& table : tables) {
    out += table.Data;
    Pad4(out);
  }
  // With the field zeroed, the file's sum plus this adjustment equals 0xB1B0AFBA. It is written
  // big-endian into 'head' at offset 8.
  const std::uint32_t adjustment = 0xB1B0AFBAu - CheckSum(out);
  for (int k = 0; k < 4; ++k) {
    out[headAt + 8 + static_cast<std::size_t>(k)] = static_cast<char>(adjustment >> (24 - 8 * k));
  }
  return file;
}

}  // namespace horvane::print
