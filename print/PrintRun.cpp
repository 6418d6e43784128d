// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/PrintRun.h"

#include <QAction>
#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>

#include "data/Prompt.h"
#include "print/DestinationDialog.h"
#include "print/MoneyText.h"
#include "print/PrintForms.h"
#include "print/PrintOrder.h"
#include "print/ReportFile.h"
#include "print/ReportLines.h"
#include "print/ReportPainter.h"
#include "print/ReportPay.h"

namespace horvane::print {
namespace {

// The page indexes to print, from the print dialog's range, copies and
// collation. Copies the printer makes itself are not repeated here.
std::vector<int> PrinterOrder(const QPrinter& printer, int pageCount) {
  int from = 1;
  int to = pageCount;
  // A fromPage of 0 means the dialog chose no range, so every page prints. A range without an end
  // runs to the last page: from 2 in 5 pages gives pages 2 to 5.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    from = printer.fromPage();
    to = printer.toPage() > 0 ? printer.toPage() : pageCount;
  }
  // When the printer makes its own copies, one pass is painted and copyCount is left to the
  // printer; otherwise each copy is painted here.
  const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
  return PrintOrder(pageCount, from, to, copies, printer.collateCopies());
}

void PrintWithProgress(QPrinter& printer, const TReportLayout& layout, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  // Printing to a file stays on offer: a desktop without a printer queue
  // can still print the report to a PDF.
  dialog.setOptions(QAbstractPrintDialog::PrintPageRange |
                    QAbstractPrintDialog::PrintCollateCopies |
                    QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile);
  // The dialog's page range is bounded to the layout's pages.
  dialog.setMinMax(1, static_cast<int>(layout.Pages.size()));
  // Rejecting the dialog prints nothing and shows no progress.
  if (dialog.exec() != QDialog::Accepted) return;
  const std::vector<int> order = PrinterOrder(printer, static_cast<int>(layout.Pages.size()));
  // The progress counts sheets in the order, not pages: 3 pages in 2 painted copies count to 6.
  QProgressDialog progress(QStringLiteral("Printing the report..."), QStringLiteral("Abort"), 0,
                           static_cast<int>(order.size()), parent);
  progress.setObjectName("PrintProgress");
  progress.setWindowTitle(QStringLiteral("Printing"));
  progress.setWindowModality(Qt::WindowModal);
  // A minimum duration of 0 shows the progress at once, instead of after Qt's delay.
  progress.setMinimumDuration(0);
  PaintReport(printer, layout, order, [&](int done, int) {
    progress.setValue(done);
    // Processing events here is what lets a click on Abort be seen between sheets. On a cancel,
    // the printer job is aborted and the callback answers false.
    QCoreApplication::processEvents();
    if (!progress.wasCanceled()) return true;
    printer.abort();
    return false;
  });
}

void Preview(QPrinter& printer, const TReportLayout& layout, const TDocumentState* state,
             QWidget* parent) {
  // The paint lambda captures the layout by reference, which holds because exec runs the whole
  // preview inside this function. Each paint request paints every page of the same layout.
  QPrintPreviewDialog preview(&printer, parent);
  preview.setObjectName("ReportPreview");
  preview.setWindowTitle(QString::fromUtf8(kReportJobTitle));
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&layout](QPrinter* target) { PaintReport(*target, layout, AllPages(layout)); });
  // Parented to the preview, the action is deleted with it.
  auto* save = new QAction(QStringLiteral("Save as PDF"), &preview);
  save->setObjectName("SaveAsPdfAction");
  save->setToolTip(QStringLiteral("Save the report as a PDF file"));
  QObject::connect(save, &QAction::triggered, &preview, [&layout, state] {
    TFileDialog dialog;
    dialog.title = "Save Report as PDF";
    dialog.filter = "PDF Files (*.pdf)|*.pdf";
    dialog.defaultExtension = "pdf";
    dialog.confirmOverwrite = true;
    if (state != nullptr) {
      dialog.initialFolder = state->DataFolder;
      // A document without a name proposes "Horvane.pdf".
      dialog.proposedName =
          (state->DocumentName.empty() ? "Horvane" : state->DocumentName) + ".pdf";
    }
    const TFileDialogResult answer = CurrentPrompt().AskSaveFile(dialog);
    if (!answer.confirmed) return;
    // This writes the layout already shown, not a new one laid out from the printer's current
    // setup.
    if (!SaveReportPdf(layout, QString::fromStdString(answer.fileName))) {
      ShowSystemMessage("The report could not be written to " + answer.fileName + ".");
    }
  });
  // The action goes onto the preview's tool bar when one is found; otherwise it is only added to
  // the dialog's own actions.
  if (auto* toolBar = preview.findChild<QToolBar*>()) {
    toolBar->addSeparator();
    toolBar->addAction(save);
  } else {
    preview.addAction(save);
  }
  preview.exec();
}

}  // namespace

void SetUpReportPrinter(QPrinter& printer) {
  printer.setDocName(QString::fromUtf8(kReportJobTitle));
  // Full page with zero margins puts painting coordinates at the sheet's corner, not at the
  // printable area's.
  printer.setFullPage(true);
  printer.setPageLayout(
      QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

bool SaveReportPdf(const TReportLayout& layout, const QString& path) {
  // Any result other than Written, whatever its cause, reads as false.
  return WriteReportLayoutFile(layout, path.toStdString()) == TReportFileResult::Written;
}

}  // namespace horvane::print

namespace horvane::app {

TPrintForm::TPrintForm(QObject* parent) : QObject(parent) {
  setObjectName("PrintForm");
  // The printer is set up once here and again at each Run.
  print::SetUpReportPrinter(Printer);
}

void TPrintForm::Run(TDM& dm, const std::optional<std::string>& employee,
                     const TCurrentSettings& settings, QWidget* parent, const TDocumentState* state,
                     const TPayData* pay) {
  print::TDestinationDialog destination(parent);
  const print::TDestination where = destination.Ask();
  // Cancelling the destination choice returns before any lines are read or laid out.
  if (where == print::TDestination::Cancelled) return;
  // The lines live in this frame for the whole run, which covers the source built over them and
  // the layout made from it.
  const std::vector<TTimeLine> lines = print::ReportLines(dm, employee);
  print::TTimeLineSource source(lines, settings);
  // The text measure and the money formatter are set on each run, before laying out.
  Report.TextWidth = print::ReportTextWidth;
  Report.MoneyText = print::ReportMoneyText;
  Report.Pay =
      pay && state ? print::ReportPay(dm, state->EmployeeList(), *pay, employee) : std::nullopt;
  const print::TReportLayout layout = Report.Run(source, settings);
  // Reapplying the setup before each output brings the shared printer back to Letter portrait with
  // no margins, whatever an earlier print dialog left on it.
  print::SetUpReportPrinter(Printer);
  if (where == print::TDestination::Screen) {
    // Both paths block until the preview closes or printing ends.
    print::Preview(Printer, layout, state, parent);
  } else {
    print::PrintWithProgress(Printer, layout, parent);
  }
}

void RunPrintReport(TPrintSelectionForm& options, TPrintForm& report, TDM& dm,
                    const TDocumentState& state, const TCurrentSettings& settings,
                    const TPayData* pay) {
  // The context points at the caller's objects only for the time of exec.
  options.SetContext(&report, &dm, &state, &settings, pay);
  options.exec();
  // The context is cleared afterwards, so the long-lived dialog keeps no pointers to this document
  // between runs; pay falls back to its default null.
  options.SetContext(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace horvane::app
