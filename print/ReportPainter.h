// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Draws a laid-out report with QPainter on any paint device: the preview,
// a printer, a PDF, an image.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QString>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "print/ReportItems.h"

class QPainter;
class QPagedPaintDevice;

namespace horvane::print {

// The QFont of a report font: the face asked for, falling back to the
// desktop's fixed-pitch face when it is not installed; sized in pixels of
// the report's 96 per inch.
QFont ReportQFont(const TReportFont& font);

// How wide `text` (UTF-8) prints in `font`, in the report's pixels, laid
// out as the painter lays out a text (TTimeCardReport::TextWidth).
double ReportTextWidth(const TReportFont& font, const std::string& text);

class TReportPainter {
 public:
  // Paints `page` with `painter`, whose coordinates must already be the
  // report's pixels from the sheet's top left corner (see PaintReport).
  void PaintPage(QPainter& painter, const TReportPage& page);

 private:
  // A text shaped once in one font: reports repeat the same times, labels
  // and totals thousands of times, and shaping is what drawing text costs.
  struct TShaped {
    QList<QGlyphRun> Runs;
    qreal Width = 0;
  };
  const TShaped& Shaped(const TTextItem& item, int font);
  int FontId(const TReportFont& font);

  // Plain ASCII in one face needs no shaping at all: glyph and advance of
  // each character, looked up once per font.
  struct TAsciiFont {
    QRawFont Raw;
    quint32 Glyphs[128] = {};
    qreal Advances[128] = {};
    bool Complete = false;
  };
  std::vector<TReportFont> fonts_;
  std::vector<QFont> qfonts_;
  std::vector<TAsciiFont> ascii_;
  std::unordered_map<std::string, TShaped> shaped_;
};

// Called before each page is painted with the count of pages done and the
// count to do; painting stops when it answers false.
using TPaintProgress = std::function<bool(int done, int total)>;

// Paints the pages at the 0-based indexes `pages` of `layout` on `device`,
// one sheet each, scaled from the report's 96 pixels per inch to the
// device's resolution, the origin at the sheet's corner. The device must
// start painting at the sheet's corner (a printer with full-page painting,
// a PDF writer without margins). False when `progress` stopped it or the
// device could not be painted on.
bool PaintReport(QPagedPaintDevice& device, const TReportLayout& layout,
                 const std::vector<int>& pages, const TPaintProgress& progress = {});

// Every page index of `layout`, in order.
std::vector<int> AllPages(const TReportLayout& layout);

}  // namespace horvane::print
