// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TReport: a banded report template and the engine that lays it out.
//
// A run reads every record of the data source once and produces, in this
// order: the report header; then on each page the page header at the top
// and the page footer at the bottom; for each record the footers of the
// groups that end and the headers of the groups that begin (innermost
// footer first, outermost header first) and the detail band; after the
// last record the remaining group footers and the report footer.
//
// A band that does not fit above the page footer goes to a new page, and a
// group header moves on with the detail line that follows it rather than
// end a page. Running totals take the current record before any band of it
// prints, so a detail line's total includes its own line.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "print/ReportBands.h"
#include "print/ReportItems.h"

namespace horvane::print {

class TReport {
 public:
  TPageSetup Page;

  TReportBand ReportHeader{TBandKind::ReportHeader};
  TReportBand PageHeader{TBandKind::PageHeader};
  // Outermost group first.
  std::vector<TReportGroup> Groups;
  TReportBand Detail{TBandKind::Detail};
  TReportBand PageFooter{TBandKind::PageFooter};
  TReportBand ReportFooter{TBandKind::ReportFooter};

  std::vector<TReportVariable> Variables;

  // Runs at the start of every run, before anything is laid out.
  std::function<void(TReport&)> BeforePrint;
  // The moment a run starts; the local time by default.
  std::function<std::tm()> Clock;

  // Lays the report out over every record of `data`.
  TReportLayout Run(TReportDataSource& data);

  // --- while a run lays out -------------------------------------------------
  int PageNumber() const { return pageNumber_; }
  // The value of a variable now. Throws std::out_of_range for an unknown
  // name.
  TReportValue Value(const std::string& variable);
  // A running total at `level` (0 the report, n the n-th group).
  double Total(const std::string& variable, int level) const;

  TReportVariable& Variable(const std::string& name);
  TReportGroup& Group(const std::string& name);

 private:
  struct TRunningSums {
    std::string Variable;
    std::vector<double> Levels;
  };

  void NewPage();
  void EndPage();
  void PrintBand(TReportBand& band, int roomAfter = 0);
  void EmitBand(TReportBand& band);
  int BodyBottom() const;
  std::vector<std::string> GroupValues();
  void AddToTotals();

  TReportDataSource* data_ = nullptr;
  TReportLayout layout_;
  std::vector<TRunningSums> sums_;
  std::string runStarted_;
  std::tm runTime_{};
  int pageNumber_ = 0;
  int y_ = 0;
  bool pageOpen_ = false;
  // True while the open page holds no band but its header.
  bool pageEmpty_ = true;
};

}  // namespace horvane::print
