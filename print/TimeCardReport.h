// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time card report: the lines of the pay period grouped by employee,
// with start, stop and elapsed time, a running total per employee, a total
// per employee and a report total, on US Letter.
//
// With pay figures (Pay), each employee's group also ends with the card's
// regular, overtime and unpaid break hours and gross pay, and a last part
// "Payroll Summary", on pages of its own, lists every card with those
// columns and the batch's sums. Without them the report is exactly what
// it was before pay existed.
//
// The template is built once and kept (so are the title, the check box
// states and the shading alternation between runs). A run reads the
// settings it is given: the result units, the rounding note, calculator
// mode and the printer font.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "data/PayCalc.h"
#include "print/ReportEngine.h"
#include "settings/CurrentSettings.h"

namespace horvane::print {

// The print job's name in the printer queue.
inline constexpr const char* kReportJobTitle = "Horvane Employee Time Listing";

class TTimeCardReport {
 public:
  TTimeCardReport();

  // The template; every band, element and variable can be looked at.
  TReport Report;

  // --- set by the report options before a run ---------------------------------
  std::string Title = "Horvane";
  bool SeparatePages = false;
  bool NoShading = false;
  // The pay period ending date as the main window's date edit shows it.
  std::string PayDateText;
  // The login name of the user running the program.
  std::string UserName;
  // How wide a text prints in a font, in the report's pixels: what the
  // painting side knows (ReportTextWidth). Unset, a fixed-pitch face's
  // advance of 0.6 of the height a character stands in. The title is cut
  // short by it so that it never runs into the date or the page number.
  std::function<double(const TReportFont& font, const std::string& text)> TextWidth;

  // The pay figures of the cards the report covers (ReportPay), set before
  // a run when the document has pay data; unset, the report has no pay.
  std::optional<TBatchPay> Pay;
  // Money as it prints: the painting side's currency text (CurrencyText).
  // Unset, "1234.50".
  std::function<std::string(std::int64_t cents)> MoneyText;

  // The shading alternation: clear when the program starts, never reset, so
  // a later run may begin with a shaded line.
  bool ShadeNextLine = false;

  // Lays the report out over `data` (the lines ReportLines gives) under
  // `settings`, which the events read while the run lasts.
  TReportLayout Run(TReportDataSource& data, const TCurrentSettings& settings);

  // --- events of the template ---------------------------------------------------
  void Report1BeforePrint(TReport& report);
  void PageNoLabelBeforePrint(TReport& report, TReportElement& label);
  void DetailBandBeforePrint(TReport& report, TReportBand& band);
  bool RoundingLabelLabelPrintWhen(TReport& report);
  bool HeadingLabelPrintWhen(TReport& report);
  TReportValue ElapsedTimeOutVarGetData(TReport& report);
  TReportValue EmplNameVarGetData(TReport& report);
  TReportValue ElapsedIntermediateVariableGetData(TReport& report);
  TReportValue GroupTotalStringGetData(TReport& report);
  TReportValue ReportTotalStringGetData(TReport& report);
  void GroupFooterBandBeforePrint(TReport& report, TReportBand& band);

 private:
  void BuildPageHeader();
  void BuildGroup();
  void BuildDetail();
  void BuildFooters();
  void BuildVariables();
  // The pay part of the group footer, printed only with pay figures.
  void BuildPayFooter(TReportGroup& group);
  // The "Payroll Summary" pages over Pay, numbered on from `pagesBefore`.
  std::vector<TReportPage> RunSummary(int pagesBefore);
  std::string PayMoneyText(std::int64_t cents) const;
  std::string PayHoursText(std::int64_t ms) const;
  // The widest title that keeps clear of the date and the page number.
  double TitleRoom(TReport& report);
  // The settings of the run in progress (Run's argument).
  const TCurrentSettings& RunSettings() const;

  const TCurrentSettings* runSettings_ = nullptr;
  // Pages laid out before the part being laid out: the summary's page
  // numbers go on from the listing's.
  int pageOffset_ = 0;
  // The employee (UTF-8) of the last line printed: the group a footer ends.
  std::string groupEmployee_;
  // The card of each employee (UTF-8) in Pay, while a run lasts.
  std::map<std::string, const TCardPay*> cardOf_;
};

// Gives the report's text elements the face and colour of `printerFont`
// when one has been picked (a fixed-pitch face, as the settings dialog
// offers for it), and the designed face otherwise. Sizes and styles stay as
// designed, so the columns keep their places.
void ApplyPrinterFont(TTimeCardReport& report, const TFontRecord& printerFont);

// A date as the pay period date edit shows it: MM/DD/YYYY.
std::string PayDateText(std::chrono::year_month_day date);

// The time of a running total as printed: narrowed to a 32-bit float, then
// written in the result units of `settings`.
std::string TotalText(double total, const TCurrentSettings& settings);

}  // namespace horvane::print
