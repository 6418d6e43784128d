// The report as a PDF without a printer: for payroll scripts and the
// command-line tool.
#pragma once

#include <QString>

#include "print/ReportItems.h"

class QIODevice;

namespace horvane::print {

// Writes every page of `layout` as a PDF (US Letter, portrait) to `out`,
// with `title` as the document's title. False when painting failed.
bool WriteReportPdf(const TReportLayout& layout, QIODevice& out, const QString& title);

}  // namespace horvane::print
