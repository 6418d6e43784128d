// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/ReportPainter.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <numeric>
#include <type_traits>

namespace horvane::print {
namespace {

QRectF ToRectF(const TRect& box) {
  return QRectF(box.Left, box.Top, box.Width, box.Height);
}

QColor ItemColor(std::uint32_t rgb) {
  // Forces full opacity: 0x336699 becomes 0xFF336699.
  return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u));
}

}  // namespace

QFont ReportQFont(const TReportFont& font) {
  QFont qfont(QString::fromUtf8(font.Face));
  // The designed faces belong to another desktop; where they are missing
  // the columns still need a fixed-pitch face.
  qfont.setStyleHint(QFont::TypeWriter);
  qfont.setFixedPitch(true);
  // Sized in the report's pixels; PaintReport's scaling turns them into device pixels.
  qfont.setPixelSize(font.PixelHeight);
  qfont.setBold(font.Bold);
  qfont.setItalic(font.Italic);
  qfont.setUnderline(font.Underline);
  return qfont;
}

double ReportTextWidth(const TReportFont& font, const std::string& text) {
  QTextLayout layout(QString::fromUtf8(text), ReportQFont(font));
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // A line a million pixels wide never wraps, so the natural width is the whole text's; Shaped
  // lays out the same way, so measured and painted widths agree.
  line.setLineWidth(1e6);
  layout.endLayout();
  return line.naturalTextWidth();
}

int TReportPainter::FontId(const TReportFont& font) {
  // Linear search by full equality; a new font gets the same index in fonts_, qfonts_ and ascii_.
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    if (fonts_[i] == font) return static_cast<int>(i);
  }
  fonts_.push_back(font);
  qfonts_.push_back(ReportQFont(font));
  TAsciiFont& ascii = ascii_.emplace_back();
  ascii.Raw = QRawFont::fromFont(qfonts_.back());
  // A raw font that failed to load leaves Complete false, so every text in it is shaped.
  if (ascii.Raw.isValid()) {
    QString printable;
    for (int c = 32; c < 127; ++c) printable += QLatin1Char(static_cast<char>(c));
    const QList<quint32> glyphs = ascii.Raw.glyphIndexesForString(printable);
    const QList<QPointF> advances = ascii.Raw.advancesForGlyphIndexes(glyphs);
    // A character the face lacks comes from a fallback face: such texts
    // take the shaping path.
    ascii.Complete = glyphs.size() == printable.size() &&
                     std::find(glyphs.begin(), glyphs.end(), 0u) == glyphs.end();
    for (qsizetype i = 0; ascii.Complete && i < glyphs.size(); ++i) {
      // Tables are indexed by character code, so entries below 32 stay zero; PlainAscii keeps such
      // characters off this path.
      ascii.Glyphs[32 + i] = glyphs[i];
      ascii.Advances[32 + i] = advances[i].x();
    }
  }
  return static_cast<int>(fonts_.size() - 1);
}

const TReportPainter::TShaped& TReportPainter::Shaped(const TTextItem& item, int font) {
  std::string key;
  key.reserve(item.Text.size() + 2);
  // The font index prefixes the key, so the same text in two fonts is cached twice.
  key += static_cast<char>('A' + font);
  key += item.Text;
  auto found = shaped_.find(key);
  if (found != shaped_.end()) return found->second;
  QTextLayout layout(QString::fromUtf8(item.Text), qfonts_[static_cast<std::size_t>(font)]);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  TShaped shaped;
  shaped.Runs = layout.glyphRuns();
  shaped.Width = line.naturalTextWidth();
  // The returned reference stays valid as more texts are cached, since an unordered_map does not
  // move its elements when it rehashes.
  return shaped_.emplace(std::move(key), std::move(shaped)).first->second;
}

namespace {

bool PlainAscii(const std::string& text) {
  // Whether char is signed or not, UTF-8 bytes above 127 fail this test and take the shaping path.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
}

qreal AlignedLeft(const TTextItem& text, qreal width) {
  // For a box at 100, 80 wide, and a text 30 wide: Right gives 150, Center 125, Left 100.
  if (text.Alignment == TAlignment::Right) return text.Box.Right() - width;
  if (text.Alignment == TAlignment::Center) return text.Box.Left + (text.Box.Width - width) / 2;
  return text.Box.Left;
}

}  // namespace

void TReportPainter::PaintPage(QPainter& painter, const TReportPage& page) {
  // Texts of one font and colour on one line go out as one glyph run: a
  // detail line is then one text object of the device, not four.
  struct TPending {
    int Font = -1;
    int Top = 0;
    std::uint32_t Color = 0;
    QPointF Origin;
    QList<quint32> Glyphs;
    QList<QPointF> Positions;
  } pending;
  const auto flush = [&] {
    if (pending.Glyphs.isEmpty()) return;
    // flush draws with the raw font, so only texts from the ASCII tables ever land in pending.
    const TReportFont& font = fonts_[static_cast<std::size_t>(pending.Font)];
    QGlyphRun run;
    run.setRawFont(ascii_[static_cast<std::size_t>(pending.Font)].Raw);
    run.setUnderline(font.Underline);
    run.setGlyphIndexes(pending.Glyphs);
    run.setPositions(pending.Positions);
    painter.setPen(ItemColor(pending.Color));
    painter.drawGlyphRun(pending.Origin, run);
    pending.Glyphs.clear();
    pending.Positions.clear();
  };
  for (const TReportItem& item : page.Items) {
    if (const auto* text = std::get_if<TTextItem>(&item)) {
      if (text->Text.empty()) continue;
      const int font = FontId(text->Font);
      const TAsciiFont& ascii = ascii_[static_cast<std::size_t>(font)];
      if (!ascii.Complete || !PlainAscii(text->Text)) {
        // Texts are not clipped to their boxes: a long title or ID stays
        // readable.
        flush();
        const TShaped& shaped = Shaped(*text, font);
        painter.setPen(ItemColor(text->Font.Color));
        for (const QGlyphRun& run : shaped.Runs) {
          painter.drawGlyphRun(QPointF(AlignedLeft(*text, shaped.Width), text->Box.Top), run);
        }
        continue;
      }
      // An underline runs along one glyph run from its origin, so an
      // underlined text keeps a run of its own that starts at its left.
      if (font != pending.Font || text->Box.Top != pending.Top ||
          text->Font.Color != pending.Color || text->Font.Underline) {
        flush();
        pending.Font = font;
        pending.Top = text->Box.Top;
        pending.Color = text->Font.Color;
      }
      qreal width = 0;
      for (const char c : text->Text) width += ascii.Advances[static_cast<unsigned char>(c)];
      const qreal left = AlignedLeft(*text, width);
      // A text without underline uses origin (0, 0), making its positions absolute; an underlined
      // one uses its own corner, so its positions are relative to it.
      pending.Origin = text->Font.Underline ? QPointF(left, text->Box.Top) : QPointF(0, 0);
      qreal x = left - pending.Origin.x();
      // Glyphs sit on the baseline, one ascent below the box's top.
      const qreal baseline = text->Box.Top - pending.Origin.y() + ascii.Raw.ascent();
      for (const char c : text->Text) {
        const auto index = static_cast<unsigned char>(c);
        pending.Glyphs.push_back(ascii.Glyphs[index]);
        pending.Positions.push_back(QPointF(x, baseline));
        x += ascii.Advances[index];
      }
      if (text->Font.Underline) flush();
      continue;
    }
    // Batched text is drawn before any shade or rule, so painting order matches item order.
    flush();
    if (const auto* shade = std::get_if<TShadeItem>(&item)) {
      const int gray = ShadeGray(shade->Level);
      painter.fillRect(ToRectF(shade->Box), QColor(gray, gray, gray));
    } else if (const auto* line = std::get_if<TLineItem>(&item)) {
      // A filled pixel row stays as dark as the text at any resolution.
      painter.fillRect(QRectF(line->Box.Left, line->Box.Top, line->Box.Width, 1), Qt::black);
    }
  }
  // Text still batched at the end of the page is drawn here.
  flush();
}

std::vector<int> AllPages(const TReportLayout& layout) {
  std::vector<int> pages(layout.Pages.size());
  // Three pages give {0, 1, 2}.
  std::iota(pages.begin(), pages.end(), 0);
  return pages;
}

bool PaintReport(QPagedPaintDevice& device, const TReportLayout& layout,
                 const std::vector<int>& pages, const TPaintProgress& progress) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  // On a 300 dpi device the scale is 300 / 96 = 3.125.
  const double scale = static_cast<double>(device.logicalDpiX()) / kReportPixelsPerInch;
  // One painter serves all pages, so font tables and shaped texts are reused from page to page.
  TReportPainter paint;
  const int total = static_cast<int>(pages.size());
  for (int done = 0; done < total; ++done) {
    // progress is asked before each page; a false answer ends painting and returns false.
    if (progress && !progress(done, total)) {
      painter.end();
      return false;
    }
    // begin already opened the first sheet, so newPage is called only from the second on.
    if (done > 0 && !device.newPage()) {
      painter.end();
      return false;
    }
    // The transform is reset per page so scales never compound.
    painter.resetTransform();
    painter.scale(scale, scale);
    // at() throws std::out_of_range for an index beyond the layout's pages.
    paint.PaintPage(painter, layout.Pages.at(static_cast<std::size_t>(pages[done])));
  }
  // The final call reports completion; its answer is ignored.
  if (progress) progress(total, total);
  return painter.end();
}

}  // namespace horvane::print
