// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The report as a PDF without a printer: for payroll scripts and the
// command-line tool.
#pragma once

#include <QString>

#include "print/ReportItems.h"

class QIODevice;

namespace horvane::print {

// Writes every page of `layout` as a PDF (US Letter, portrait) to `out`,
// with `title` as the document's title: through the report's own PDF
// writer (see PdfReportWriter.h), or painted as PaintReportPdf does when
// the layout holds what that writer cannot show. False when painting or
// writing failed.
bool WriteReportPdf(const TReportLayout& layout, QIODevice& out, const QString& title);

// The same PDF painted through QPdfWriter, as the preview and the printer
// paint the report.
bool PaintReportPdf(const TReportLayout& layout, QIODevice& out, const QString& title);

}  // namespace horvane::print
