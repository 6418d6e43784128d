// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The report's own PDF writer: the laid-out items straight into PDF
// operators, one text object per item in a simple TrueType font, without
// painting them.
//
// Painting through QPdfWriter positions every glyph on its own, which for
// a long report costs far more than laying it out; the items already say
// where each text goes and how wide it is, so the PDF needs no more than
// that. Preview and printing keep painting with QPainter.
#pragma once

#include <QString>

#include "print/ReportItems.h"

class QIODevice;

namespace horvane::print {

enum class TPdfWriteResult {
  Written,
  // The layout holds what this writer cannot show as the painter would:
  // text that Windows-1252 cannot hold, a character the face lacks, or a
  // face without TrueType outlines. Nothing was written.
  Unsupported,
  // The device took not all of it.
  NotWritten,
};

// Writes every page of `layout` as a PDF (the page size of the layout) to
// `out`, `title` as the document's title. Texts stand where the painter
// would put them: the same faces (see ReportQFont), the same advances, the
// same baseline.
TPdfWriteResult WriteLayoutPdf(const TReportLayout& layout, QIODevice& out, const QString& title);

}  // namespace horvane::print
