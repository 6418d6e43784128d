// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The parts a report template is built from: elements, bands, groups,
// variables, and the data the report runs over.
//
// A template is a TReport (ReportEngine.h) holding these. Nothing here
// draws: the engine turns them into pages of items (ReportItems.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "print/ReportItems.h"

namespace horvane::print {

class TReport;

// A value of a variable or a data field: its text and, for numbers, the
// number.
struct TReportValue {
  std::string Text;
  double Number = 0;
};

// One text or rule on a band. Left and Top are pixels from the left end of
// the printable width and from the top of the band.
struct TReportElement {
  std::string Name;
  // A horizontal rule instead of text.
  bool IsRule = false;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  TAlignment Alignment = TAlignment::Left;
  TReportFont Font;
  // The text printed: fixed, or the value of Variable when that is set.
  std::string Text;
  std::string Variable;
  // When set, the element prints only while it answers true.
  std::function<bool(TReport&)> PrintWhen;
  // Runs after the text is known and before the element is placed; it may
  // change the text and the position. Changes stay on the element.
  std::function<void(TReport&, TReportElement&)> BeforePrint;
};

enum class TBandKind {
  ReportHeader,
  PageHeader,
  GroupHeader,
  Detail,
  GroupFooter,
  PageFooter,
  ReportFooter
};

struct TReportBand {
  explicit TReportBand(TBandKind kind = TBandKind::Detail) : Kind(kind) {}

  TBandKind Kind;
  std::string Name;
  int Height = 0;
  // A hidden band prints nothing and takes no room.
  bool Enabled = true;
  // 0: not shaded; 1 (lightest) to 6: a grey rectangle under the band.
  int ShadeLevel = 0;
  std::vector<TReportElement> Elements;
  // Runs each time the band is about to print; it may change the band
  // (its shading, its elements).
  std::function<void(TReport&, TReportBand&)> BeforePrint;

  // The element named `name`; throws std::out_of_range when there is none.
  TReportElement& Element(const std::string& name);
};

// A group of consecutive records with the same value of a variable. Its
// header prints before the first record of each run of equal values, its
// footer after the last.
struct TReportGroup {
  std::string Name;
  // The variable whose value is compared from record to record.
  std::string Expression;
  // The header starts on a new page (unless the page holds nothing yet).
  bool ForceNewPage = false;
  TReportBand Header{TBandKind::GroupHeader};
  TReportBand Footer{TBandKind::GroupFooter};
};

enum class TVariableKind {
  // A field of the current record of the data source.
  DataField,
  // A value supplied by GetData, asked each time it is read.
  Computed,
  // The number of the page being laid out.
  PageNumber,
  // The moment the run started, written with Format (strftime).
  RunDateTime,
  // The sum of the numbers of variable Summed over the records so far,
  // kept for each level: level 0 runs over the whole report, level n over
  // the current group n (starting again with each group).
  RunningTotal,
};

struct TReportVariable {
  std::string Name;
  TVariableKind Kind = TVariableKind::Computed;
  // DataField: the field.
  std::string Field;
  // Computed: the value.
  std::function<TReportValue(TReport&)> GetData;
  // RunDateTime: the pattern.
  std::string Format = "%m/%d/%Y %H:%M";
  // RunningTotal: the variable added up.
  std::string Summed;
};

// The records a report runs over, in the order they print.
class TReportDataSource {
 public:
  virtual ~TReportDataSource() = default;
  virtual void First() = 0;
  virtual bool Eof() = 0;
  virtual void Next() = 0;
  // A field of the current record.
  virtual TReportValue FieldValue(const std::string& field) = 0;
};

}  // namespace horvane::print
