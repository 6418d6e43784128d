// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/ReportPdf.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include "print/PdfReportWriter.h"
#include "print/ReportPainter.h"

namespace horvane::print {

bool WriteReportPdf(const TReportLayout& layout, QIODevice& out, const QString& title) {
  switch (WriteLayoutPdf(layout, out, title)) {
    case TPdfWriteResult::Written:
      return true;
    case TPdfWriteResult::NotWritten:
      return false;
    case TPdfWriteResult::Unsupported:
      break;
  }
  return PaintReportPdf(layout, out, title);
}

bool PaintReportPdf(const TReportLayout& layout, QIODevice& out, const QString& title) {
  QPdfWriter writer(&out);
  writer.setTitle(title);
  writer.setCreator(QStringLiteral("Horvane"));
  // The report's own resolution: the writer then scales nothing.
  writer.setResolution(kReportPixelsPerInch);
  // The layout places its own margins; the writer paints from the corner.
  writer.setPageLayout(
      QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  return PaintReport(writer, layout, AllPages(layout));
}

}  // namespace horvane::print
