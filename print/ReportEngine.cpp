// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/ReportEngine.h"

#include <algorithm>
#include <stdexcept>

namespace horvane::print {
namespace {

// A text element's box is as tall as one line of its font.
int LineHeight(const TReportFont& font) {
  // Line height is the pixel height plus a quarter of it rounded up: a 13-pixel font gives 13 + 4
  // = 17.
  return font.PixelHeight + (font.PixelHeight + 3) / 4;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string FormatTime(const std::tm& time, const std::string& format) {
  char text[128];
  // strftime returns 0 when the text would not fit in 128 bytes, and the result is then an empty
  // string.
  const std::size_t length = std::strftime(text, sizeof text, format.c_str(), &time);
  return std::string(text, length);
}

}  // namespace

int ShadeGray(int level) {
  // Six shades from a light grey to black; level 2 is the report's usual
  // light shade for alternating lines.
  static constexpr int kGrays[] = {255, 240, 224, 192, 160, 96, 0};
  // Levels outside 0 to 6 are clamped: -1 gives 255 and 9 gives 0.
  return kGrays[std::clamp(level, 0, 6)];
}

TReportElement& TReportBand::Element(const std::string& name) {
  // Linear search: among duplicate names the first wins, and an unknown name throws.
  for (TReportElement& element : Elements) {
    if (element.Name == name) return element;
  }
  throw std::out_of_range("no element " + name + " on band " + Name);
}

TReportVariable& TReport::Variable(const std::string& name) {
  for (TReportVariable& variable : Variables) {
    if (variable.Name == name) return variable;
  }
  throw std::out_of_range("no report variable " + name);
}

TReportGroup& TReport::Group(const std::string& name) {
  for (TReportGroup& group : Groups) {
    if (group.Name == name) return group;
  }
  throw std::out_of_range("no report group " + name);
}

TReportValue TReport::Value(const std::string& name) {
  TReportVariable& variable = Variable(name);
  switch (variable.Kind) {
    case TVariableKind::DataField:
      // Outside a run, or once the source has passed its last record, a data field has an empty
      // value.
      if (data_ == nullptr || data_->Eof()) return {};
      return data_->FieldValue(variable.Field);
    case TVariableKind::Computed:
      return variable.GetData ? variable.GetData(*this) : TReportValue{};
    case TVariableKind::PageNumber:
      return {std::to_string(pageNumber_), static_cast<double>(pageNumber_)};
    case TVariableKind::RunDateTime:
      // Every date-time variable formats the one instant taken when the run began, so all pages
      // show the same time; its number is 0.
      return {FormatTime(runTime_, variable.Format), 0};
    case TVariableKind::RunningTotal: {
      // Level 0 is the whole-report sum; its text is std::to_string's six decimals, so 12.5 reads
      // "12.500000".
      const double total = Total(name, 0);
      return {std::to_string(total), total};
    }
  }
  return {};
}

double TReport::Total(const std::string& variable, int level) const {
  for (const TRunningSums& sums : sums_) {
    if (sums.Variable == variable) {
      // Levels holds one entry for the report and one per group, so with two groups the valid
      // levels are 0 to 2.
      if (level < 0 || level >= static_cast<int>(sums.Levels.size())) {
        throw std::out_of_range("no level " + std::to_string(level) + " of " + variable);
      }
      return sums.Levels[static_cast<std::size_t>(level)];
    }
  }
  throw std::out_of_range("no running total " + variable);
}

int TReport::BodyBottom() const {
  // With the default page and a 30-pixel footer: 1056 - 48 - 30 = 978.
  return Page.PrintableBottom() - (PageFooter.Enabled ? PageFooter.Height : 0);
}

void TReport::NewPage() {
  if (pageOpen_) EndPage();
  ++pageNumber_;
  layout_.Pages.push_back(TReportPage{pageNumber_, {}});
  pageOpen_ = true;
  y_ = Page.TopMargin;
  // The header goes through EmitBand, not PrintBand, so it gets no overflow check; pageEmpty_ is
  // set only after it, so a header alone still counts as an empty page.
  if (PageHeader.Enabled) EmitBand(PageHeader);
  pageEmpty_ = true;
}

void TReport::EndPage() {
  // The page footer sits at the bottom of the printable height, however
  // full the page is.
  if (PageFooter.Enabled) {
    y_ = Page.PrintableBottom() - PageFooter.Height;
    EmitBand(PageFooter);
  }
  pageOpen_ = false;
}

void TReport::PrintBand(TReportBand& band, int roomAfter) {
  if (!band.Enabled) return;
  const bool groupHeader = band.Kind == TBandKind::GroupHeader;
  // A forced break is skipped on a page that holds nothing yet, so no blank page appears; the
  // group is found by comparing header addresses.
  if (groupHeader && !pageEmpty_) {
    for (const TReportGroup& group : Groups) {
      if (&group.Header == &band && group.ForceNewPage) NewPage();
    }
  }
  // roomAfter keeps space for bands that must follow on this page: with y_ 930, a 20-pixel band,
  // roomAfter 40 and a body bottom of 978, 990 > 978 starts a new page. An empty page never
  // breaks, so an oversized band still prints.
  if (!pageEmpty_ && y_ + band.Height + roomAfter > BodyBottom()) NewPage();
  EmitBand(band);
  // A band without height (an empty report header) leaves the page empty.
  if (band.Height > 0) pageEmpty_ = false;
}

void TReport::EmitBand(TReportBand& band) {
  // The band hook runs first, so it can still change the band's shade, height or elements before
  // they are read.
  if (band.BeforePrint) band.BeforePrint(*this, band);
  std::vector<TReportItem>& items = layout_.Pages.back().Items;
  if (band.ShadeLevel > 0) {
    // The shade spans the printable width from the band's top and is added before the band's
    // texts, so they paint over it.
    items.emplace_back(std::in_place_type<TShadeItem>,
                       TRect{Page.LeftMargin, y_, Page.PrintableWidth(), band.Height},
                       band.ShadeLevel);
  }
  for (TReportElement& element : band.Elements) {
    if (element.PrintWhen && !element.PrintWhen(*this)) continue;
    // A bound element's text is overwritten on every emit; the element hook that follows can still
    // change it.
    if (!element.Variable.empty()) element.Text = Value(element.Variable).Text;
    if (element.BeforePrint) element.BeforePrint(*this, element);
    const int left = Page.LeftMargin + element.Left;
    const int top = y_ + element.Top;
    if (element.IsRule) {
      items.emplace_back(std::in_place_type<TLineItem>, TRect{left, top, element.Width, 1});
      continue;
    }
    // Filled in place: the item is never copied.
    auto& text = std::get<TTextItem>(items.emplace_back(std::in_place_type<TTextItem>));
    text.Box = {left, top, element.Width, LineHeight(element.Font)};
    text.Text = element.Text;
    text.Font = element.Font;
    text.Alignment = element.Alignment;
  }
  y_ += band.Height;
}

std::vector<std::string> TReport::GroupValues() {
  std::vector<std::string> values;
  for (const TReportGroup& group : Groups) values.push_back(Value(group.Expression).Text);
  return values;
}

void TReport::AddToTotals() {
  for (TRunningSums& sums : sums_) {
    // Every level gets the current record's number, so one record counts in the report total and
    // in each group's total.
    const double value = Value(Variable(sums.Variable).Summed).Number;
    for (double& level : sums.Levels) level += value;
  }
}

TReportLayout TReport::Run(TReportDataSource& data) {
  data_ = &data;
  layout_ = TReportLayout{Page, {}};
  pageNumber_ = 0;
  pageOpen_ = false;
  runTime_ = Clock ? Clock() : LocalNow();
  sums_.clear();
  for (const TReportVariable& variable : Variables) {
    if (variable.Kind == TVariableKind::RunningTotal) {
      sums_.push_back({variable.Name, std::vector<double>(Groups.size() + 1, 0.0)});
    }
  }
  if (BeforePrint) BeforePrint(*this);

  NewPage();
  PrintBand(ReportHeader);
  std::vector<std::string> previous;
  bool first = true;
  for (data.First(); !data.Eof(); data.Next()) {
    const std::vector<std::string> values = GroupValues();
    // The outermost group whose value changed; every group inside it
    // changes with it.
    std::size_t changed = first ? 0 : Groups.size();
    for (std::size_t i = 0; !first && i < Groups.size(); ++i) {
      if (values[i] != previous[i]) {
        changed = i;
        break;
      }
    }
    if (!first) {
      // Footers print innermost first and before the sums are reset and the new record is added,
      // so they show the totals of the groups that just ended.
      for (std::size_t i = Groups.size(); i-- > changed;) PrintBand(Groups[i].Footer);
    }
    for (TRunningSums& sums : sums_) {
      // Only the changed groups' levels restart; level 0 runs for the whole report.
      for (std::size_t i = changed; i < Groups.size(); ++i) sums.Levels[i + 1] = 0;
    }
    AddToTotals();
    // Each header keeps the headers inside it and the first line with it.
    int below = Detail.Enabled ? Detail.Height : 0;
    for (std::size_t i = changed; i < Groups.size(); ++i) {
      if (Groups[i].Header.Enabled) below += Groups[i].Header.Height;
    }
    for (std::size_t i = changed; i < Groups.size(); ++i) {
      if (Groups[i].Header.Enabled) below -= Groups[i].Header.Height;
      PrintBand(Groups[i].Header, below);
    }
    PrintBand(Detail);
    previous = values;
    first = false;
  }
  // With no records no group header printed, so no group footer prints either.
  if (!first) {
    for (std::size_t i = Groups.size(); i-- > 0;) PrintBand(Groups[i].Footer);
  }
  PrintBand(ReportFooter);
  EndPage();
  data_ = nullptr;
  return std::move(layout_);
}

}  // namespace horvane::print
