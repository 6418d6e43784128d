// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Running the time card report from the main window.
#pragma once

#include <QString>

#include "data/DM.h"
#include "data/DocumentState.h"
#include "data/PayRules.h"
#include "print/ReportItems.h"
#include "settings/CurrentSettings.h"

class QPrinter;

namespace horvane::app {

class TPrintSelectionForm;
class TPrintForm;

// The main window's Print button and Print menu entry: shows the report
// options modally over the document's employees; OK asks where the report
// goes (preview by default, or the printer) and produces it under
// `settings`, with the pay of `pay` when given; the call returns when that
// is over. Cancel prints nothing.
void RunPrintReport(TPrintSelectionForm& options, TPrintForm& report, TDM& dm,
                    const TDocumentState& state, const TCurrentSettings& settings,
                    const TPayData* pay = nullptr);

}  // namespace horvane::app

namespace horvane::print {

// Sets `printer` up for the report: US Letter, portrait, painting from the
// sheet's corner, and the job title.
void SetUpReportPrinter(QPrinter& printer);

// Writes the report as a PDF the way File > Export PDF does
// (WriteReportLayoutFile), so a failed write leaves an earlier file alone.
// False when it could not be written.
bool SaveReportPdf(const TReportLayout& layout, const QString& path);

}  // namespace horvane::print
