#include "print/ReportPainter.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <numeric>
#include <type_traits>

namespace horvane::print {
namespace {

QString FontKey(const TReportFont& font) {
  return QString::fromUtf8(font.Face) + QLatin1Char('/') + QString::number(font.PixelHeight) +
         QLatin1Char(font.Bold ? 'b' : '-') + QLatin1Char(font.Italic ? 'i' : '-') +
         QLatin1Char(font.Underline ? 'u' : '-');
}

QRectF ToRectF(const TRect& box) { return QRectF(box.Left, box.Top, box.Width, box.Height); }

int AlignmentFlags(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::Center:
      return Qt::AlignHCenter;
    case TAlignment::Right:
      return Qt::AlignRight;
    case TAlignment::Left:
      break;
  }
  return Qt::AlignLeft;
}

QColor ItemColor(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u)); }

}  // namespace

QFont ReportQFont(const TReportFont& font) {
  QFont qfont(QString::fromUtf8(font.Face));
  // The designed faces belong to another desktop; where they are missing
  // the columns still need a fixed-pitch face.
  qfont.setStyleHint(QFont::TypeWriter);
  qfont.setFixedPitch(true);
  qfont.setPixelSize(font.PixelHeight);
  qfont.setBold(font.Bold);
  qfont.setItalic(font.Italic);
  qfont.setUnderline(font.Underline);
  return qfont;
}

const QFont& TReportPainter::FontOf(const TReportFont& font) {
  const QString key = FontKey(font);
  auto found = fonts_.find(key);
  if (found == fonts_.end()) found = fonts_.insert(key, ReportQFont(font));
  return found.value();
}

void TReportPainter::PaintPage(QPainter& painter, const TReportPage& page) {
  for (const TReportItem& item : page.Items) {
    std::visit(
        [&](const auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, TShadeItem>) {
            const int gray = ShadeGray(it.Level);
            painter.fillRect(ToRectF(it.Box), QColor(gray, gray, gray));
          } else if constexpr (std::is_same_v<T, TLineItem>) {
            painter.setPen(QPen(Qt::black, 1.0));
            painter.drawLine(QPointF(it.Box.Left, it.Box.Top), QPointF(it.Box.Right(), it.Box.Top));
          } else {
            if (it.Text.empty()) return;
            painter.setFont(FontOf(it.Font));
            painter.setPen(ItemColor(it.Font.Color));
            painter.drawText(ToRectF(it.Box),
                             AlignmentFlags(it.Alignment) | Qt::AlignTop | Qt::TextDontClip |
                                 Qt::TextSingleLine,
                             QString::fromUtf8(it.Text));
          }
        },
        item);
  }
}

std::vector<int> AllPages(const TReportLayout& layout) {
  std::vector<int> pages(layout.Pages.size());
  std::iota(pages.begin(), pages.end(), 0);
  return pages;
}

bool PaintReport(QPagedPaintDevice& device, const TReportLayout& layout,
                 const std::vector<int>& pages, const TPaintProgress& progress) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const double scale = static_cast<double>(device.logicalDpiX()) / kReportPixelsPerInch;
  TReportPainter paint;
  const int total = static_cast<int>(pages.size());
  for (int done = 0; done < total; ++done) {
    if (progress && !progress(done, total)) {
      painter.end();
      return false;
    }
    if (done > 0 && !device.newPage()) {
      painter.end();
      return false;
    }
    painter.resetTransform();
    painter.scale(scale, scale);
    paint.PaintPage(painter, layout.Pages.at(static_cast<std::size_t>(pages[done])));
  }
  if (progress) progress(total, total);
  return painter.end();
}

}  // namespace horvane::print
