// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/TimeCardReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "engine/public/TextCodec.h"
#include "print/ElideText.h"
#include "print/LoginName.h"
#include "time/DurationFormat.h"

namespace horvane::print {
namespace {

// Every text element is built in this face, and PrinterFace falls back to it when no fixed-pitch
// face has been picked.
constexpr const char* kDesignedFace = "Courier New";
// The medium-light grey of alternate detail lines.
constexpr int kLineShade = 2;

// The four column headings, their left edges and their widths share one index: AddHeadings reads
// index 0 to 3 of all three arrays, so their entries must stay in step.
const char* const kHeadings[] = {"  Start Time  ", "  Stop Time  ", "  Elapsed  ", "Cumulative"};
constexpr int kHeadingLefts[] = {48, 216, 392, 560};
constexpr int kHeadingWidths[] = {97, 105, 89, 97};

// Brace initialisation such as {13, true} sets Height and Bold and leaves Italic and Underline
// false.
struct TStyle {
  int Height;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
};

// The element gets neither text nor a variable. Label and Bound add one, and events fill the text
// of TitleLabel, UserLabel, DateLabel and the pay values at print time. ApplyFace sets the colour
// later.
TReportElement Text(const char* name, int left, int top, int width, TStyle style,
                    TAlignment alignment = TAlignment::Left) {
  TReportElement element;
  element.Name = name;
  element.Left = left;
  element.Top = top;
  element.Width = width;
  element.Alignment = alignment;
  element.Font.Face = kDesignedFace;
  element.Font.PixelHeight = style.Height;
  element.Font.Bold = style.Bold;
  element.Font.Italic = style.Italic;
  element.Font.Underline = style.Underline;
  return element;
}

TReportElement Label(const char* name, int left, int top, int width, TStyle style, const char* text,
                     TAlignment alignment = TAlignment::Left) {
  TReportElement element = Text(name, left, top, width, style, alignment);
  element.Text = text;
  return element;
}

TReportElement Bound(const char* name, int left, int top, int width, TStyle style,
                     const char* variable, TAlignment alignment = TAlignment::Left) {
  TReportElement element = Text(name, left, top, width, style, alignment);
  element.Variable = variable;
  return element;
}

// A horizontal rule across `width` from (left, top).
TReportElement Rule(const char* name, int left, int top, int width) {
  TReportElement rule;
  rule.Name = name;
  rule.IsRule = true;
  rule.Left = left;
  rule.Top = top;
  rule.Width = width;
  return rule;
}

// The four column headings at `top`; names end in `suffix`.
void AddHeadings(TReportBand& band, int top, const std::string& suffix) {
  // Events and lookups find elements by name, so the suffix keeps the two sets apart:
  // "StartHeadingLabel" in the page header and "StartHeading" in the group header.
  static const char* const kNames[] = {"StartHeading", "StopHeading", "ElapsedHeading",
                                       "CumulativeHeading"};
  for (int i = 0; i < 4; ++i) {
    // The Cumulative heading is 13 pixels high and the other three are 12. All four are bold and
    // underlined.
    const TStyle style{i == 3 ? 13 : 12, true, false, true};
    // The name is given as an empty string here because the real one is a built std::string that
    // is assigned on the next line.
    TReportElement heading =
        Label("", kHeadingLefts[i], top, kHeadingWidths[i], style, kHeadings[i]);
    heading.Name = std::string(kNames[i]) + suffix;
    band.Elements.push_back(heading);
  }
}

// The value comes from the field named `field` of the data source's current record.
TReportVariable Field(const char* name, const char* field) {
  TReportVariable variable;
  variable.Name = name;
  variable.Kind = TVariableKind::DataField;
  variable.Field = field;
  return variable;
}

// The stored colour keeps its bytes in blue, green, red order. For 0x00112233 the result is
// 0x332211: the low byte 0x33 moves up to red, 0x22 stays green and 0x11 comes down to blue.
std::uint32_t RgbOfStoredColor(std::int32_t color) {
  // System colours (the top bit set) stand for the window text: black on
  // paper.
  if ((color & kSystemColorFlag) != 0) return 0;
  const auto bgr = static_cast<std::uint32_t>(color);
  return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// Where the page number's box begins: its right edge where the printable
// width ends.
int PageNoLeft(const TPageSetup& page, int width) {
  // The page's sizes are already in report pixels, so the division and multiplication cancel apart
  // from rounding. With a printable width of 720 and a box 65 wide, the box starts at 655.
  const double printableInches =
      static_cast<double>(page.Width - page.LeftMargin - page.RightMargin) / kReportPixelsPerInch;
  return static_cast<int>(std::lround(kReportPixelsPerInch * printableInches)) - width;
}

// The pay lines at the end of an employee's group, under the total: the
// caption's name, its text, and the value's name. Gross pay is wider, for
// the currency symbol and the cents.
struct TPayFooterLine {
  const char* Caption;
  const char* Text;
  const char* Value;
};
// BuildPayFooter treats the last entry as gross pay by comparing addresses, so Gross Pay must stay
// last.
constexpr TPayFooterLine kPayFooterLines[] = {
    {"GroupRegularCaption", "Regular Hours", "GroupRegularLabel"},
    {"GroupOvertimeCaption", "Overtime Hours", "GroupOvertimeLabel"},
    {"GroupBreaksCaption", "Unpaid Breaks", "GroupBreaksLabel"},
    {"GroupGrossCaption", "Gross Pay", "GroupGrossLabel"},
};
// This is the footer's height without pay. With pay, four lines of 17 raise it to 54 + 68 = 122,
// which fits the last line at top 84.
constexpr int kGroupFooterHeight = 54;
constexpr int kPayLineHeight = 17;
constexpr int kPayFooterHeight =
    kGroupFooterHeight + kPayLineHeight * static_cast<int>(std::size(kPayFooterLines));

// The columns of the payroll summary: the field of its rows, the heading,
// the place and the alignment.
struct TPayColumn {
  const char* Field;
  const char* Heading;
  int Left;
  int Width;
  TAlignment Alignment;
};
// Field is both the key TPayRowSource searches and the stem of the summary's names; "Gross" gives
// "GrossVar", "GrossSummaryLabel" and so on. The order must match each TPayRow and the totals row.
constexpr TPayColumn kPayColumns[] = {
    {"Employee", "Employee", 8, 209, TAlignment::Left},
    {"Regular", "Regular", 232, 89, TAlignment::Right},
    {"Overtime", "Overtime", 336, 89, TAlignment::Right},
    {"Breaks", "Unpaid Breaks", 440, 113, TAlignment::Right},
    {"Gross", "Gross Pay", 568, 137, TAlignment::Right},
};
constexpr std::size_t kPayColumnCount = std::size(kPayColumns);
using TPayRow = std::array<std::string, kPayColumnCount>;

// The summary's rows, one a card, as the engine reads records.
class TPayRowSource final : public TReportDataSource {
 public:
  // The source only refers to `rows`, so the rows must outlive it. RunSummary keeps them as a
  // local until its run ends.
  explicit TPayRowSource(const std::vector<TPayRow>& rows) : rows_(rows) {}
  void First() override { at_ = 0; }
  bool Eof() override { return at_ >= rows_.size(); }
  void Next() override { ++at_; }
  // Searches the column names one by one and returns the cell's text with the number 0. An unknown
  // field throws out_of_range, and so does reading past the last row, because of at().
  TReportValue FieldValue(const std::string& field) override {
    for (std::size_t i = 0; i < kPayColumnCount; ++i) {
      if (field == kPayColumns[i].Field) return {rows_.at(at_)[i], 0};
    }
    throw std::out_of_range("no report field " + field);
  }

 private:
  const std::vector<TPayRow>& rows_;
  std::size_t at_ = 0;
};

// The face and colour the report's texts print in under `font`.
std::pair<std::string, std::uint32_t> PrinterFace(const TFontRecord& font) {
  // A face counts as picked only if it is fixed-pitch and has a name. Otherwise the text prints in
  // the designed face, in black (0).
  const bool picked = font.Pitch == TFontPitch::Fixed && !font.Face.empty();
  // The settings keep the face as stored text.
  return {picked ? engine::Windows1252ToUtf8(font.Face) : kDesignedFace,
          picked ? RgbOfStoredColor(font.Color) : 0};
}

void ApplyFace(TReport& report, const std::pair<std::string, std::uint32_t>& face) {
  // Every band is covered, including each group's header and footer. Only face and colour change,
  // so the sizes and places stay as built.
  std::vector<TReportBand*> bands = {&report.ReportHeader, &report.PageHeader, &report.Detail,
                                     &report.PageFooter, &report.ReportFooter};
  for (TReportGroup& group : report.Groups) {
    bands.push_back(&group.Header);
    bands.push_back(&group.Footer);
  }
  for (TReportBand* band : bands) {
    for (TReportElement& element : band->Elements) {
      element.Font.Face = face.first;
      element.Font.Color = face.second;
    }
  }
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r is the POSIX reentrant form. The zeroed tm is returned as it is if the call fails.
  localtime_r(&now, &local);
  return local;
}

}  // namespace

std::string TotalText(double total, const TCurrentSettings& settings) {
  const auto narrowed = static_cast<float>(total);
  // The same inverted ResultUnits flag goes to FormatDuration for every duration this report
  // prints.
  return FormatDuration(static_cast<double>(narrowed), !settings.ResultUnits);
}

std::string PayDateText(std::chrono::year_month_day date) {
  char text[16];
  // Month 3 and day 7 print as "03/07/" followed by the year padded to four digits. The 16-byte
  // buffer holds this with room to spare, and snprintf cuts rather than overflows.
  std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
  return text;
}

// The bands are built in order and the variables last. Every hook captures `this`, so a copy of
// Report would still call back into this object.
TTimeCardReport::TTimeCardReport() : UserName(LoginName()) {
  Report.ReportHeader.Name = "ReportHeaderBand";
  Report.ReportHeader.Height = 5;
  // The report header is there for the engine's order and never prints.
  Report.ReportHeader.Enabled = false;
  BuildPageHeader();
  BuildGroup();
  BuildDetail();
  BuildFooters();
  BuildVariables();
  // Before the run prints anything, this hook sets the fonts, the title, the dates and the group
  // switches from the run's settings.
  Report.BeforePrint = [this](TReport& report) { Report1BeforePrint(report); };
}

void TTimeCardReport::BuildPageHeader() {
  TReportBand& band = Report.PageHeader;
  band.Name = "PageHeaderBand";
  band.Height = 117;
  band.Elements.push_back(Bound("DateTimeLabel", 0, 0, 161, {13, true}, "DateTimeVar"));
  // The title has no text yet: Run copies Title into it, and Report1BeforePrint shortens it to
  // fit.
  band.Elements.push_back(Text("TitleLabel", 208, 0, 305, {15, true}, TAlignment::Center));
  // Right-aligned, so that the text itself ends where the printable width
  // does.
  TReportElement pageNo =
      Bound("PageNoLabel", 0, 0, 65, {12, true}, "PageNoVar", TAlignment::Right);
  pageNo.BeforePrint = [this](TReport& report, TReportElement& label) {
    PageNoLabelBeforePrint(report, label);
  };
  band.Elements.push_back(pageNo);
  band.Elements.push_back(Text("UserLabel", 0, 16, 193, {13, true}));
  band.Elements.push_back(Text("DateLabel", 208, 19, 305, {12, true}, TAlignment::Center));
  TReportElement rounding = Label("RoundingLabel", 8, 56, 697, {12, false, true},
                                  "Note: Rounding of input times is in effect.");
  // This note prints only when the run's settings round input times.
  rounding.PrintWhen = [this](TReport& report) { return RoundingLabelLabelPrintWhen(report); };
  band.Elements.push_back(rounding);
  band.Elements.push_back(Rule("RuleLine", 8, 72, 697));
  AddHeadings(band, 99, "Label");
  // These are the four headings just added. They print only in calculator mode, where
  // Report1BeforePrint turns off the group header that carries its own headings.
  for (std::size_t i = band.Elements.size() - 4; i < band.Elements.size(); ++i) {
    band.Elements[i].PrintWhen = [this](TReport& report) { return HeadingLabelPrintWhen(report); };
  }
}

void TTimeCardReport::BuildGroup() {
  TReportGroup group;
  group.Name = "EmployeeGroup";
  // A new group starts whenever the Employee ID field changes.
  group.Expression = "EmployeeVar";
  group.Header.Name = "GroupHeaderBand";
  group.Header.Height = 65;
  group.Header.Elements.push_back(
      Bound("EmployeeLabel", 0, 8, 321, {13, true, false, true}, "EmplNameVar"));
  AddHeadings(group.Header, 43, "");
  group.Footer.Name = "GroupFooterBand";
  group.Footer.Height = kGroupFooterHeight;
  group.Footer.Elements.push_back(
      Label("GroupTotalCaption", 120, 16, 201, {13, true}, "Total for Employee"));
  group.Footer.Elements.push_back(
      Bound("GroupTotalLabel", 400, 16, 65, {13, true}, "GroupTotalString", TAlignment::Right));
  BuildPayFooter(group);
  Report.Groups.push_back(group);
}

void TTimeCardReport::BuildPayFooter(TReportGroup& group) {
  // Pay is tested when the element prints, not when the template is built. The pay lines stay in
  // the template and simply stay blank for a run without pay.
  const auto withPay = [this](TReport&) { return Pay.has_value(); };
  int top = 16;
  for (const TPayFooterLine& line : kPayFooterLines) {
    top += kPayLineHeight;
    // This is true only for the last entry of kPayFooterLines.
    const bool gross = &line == &std::end(kPayFooterLines)[-1];
    // Only the Gross Pay caption is bold.
    TReportElement caption = Label(line.Caption, 120, top, 201, {13, gross}, line.Text);
    caption.PrintWhen = withPay;
    group.Footer.Elements.push_back(caption);
    // The hours end where the total's do; gross pay reaches further left.
    TReportElement value = gross ? Text(line.Value, 336, top, 129, {13, true}, TAlignment::Right)
                                 : Text(line.Value, 400, top, 65, {13}, TAlignment::Right);
    value.PrintWhen = withPay;
    group.Footer.Elements.push_back(value);
  }
  // The values have no variable; this hook writes their text from the group's card.
  group.Footer.BeforePrint = [this](TReport& report, TReportBand& band) {
    GroupFooterBandBeforePrint(report, band);
  };
}

void TTimeCardReport::BuildDetail() {
  TReportBand& band = Report.Detail;
  band.Name = "DetailBand";
  band.Height = 17;
  band.Elements.push_back(Bound("StartLabel", 72, 0, 65, {13}, "StartVar", TAlignment::Right));
  band.Elements.push_back(Bound("StopLabel", 240, 0, 65, {13}, "StopVar", TAlignment::Right));
  band.Elements.push_back(
      Bound("ElapsedLabel", 400, 0, 65, {13}, "ElapsedTimeOutVar", TAlignment::Right));
  band.Elements.push_back(
      Bound("CumulativeLabel", 568, 0, 65, {13}, "GroupTotalString", TAlignment::Right));
  band.BeforePrint = [this](TReport& report, TReportBand& detail) {
    DetailBandBeforePrint(report, detail);
  };
}

void TTimeCardReport::BuildFooters() {
  // Empty: it only keeps the bottom of each page free.
  Report.PageFooter.Name = "PageFooterBand";
  Report.PageFooter.Height = 20;
  TReportBand& band = Report.ReportFooter;
  band.Name = "ReportFooterBand";
  band.Height = 20;
  band.Elements.push_back(Label("ReportTotalCaption", 120, 0, 209, {13, true}, "Report Total"));
  band.Elements.push_back(
      Bound("ReportTotalLabel", 400, 0, 65, {13, true}, "ReportTotalString", TAlignment::Right));
}

void TTimeCardReport::BuildVariables() {
  // Turns a member event into a computed variable; the GetData it stores calls that member on this
  // object.
  const auto computed = [this](const char* name, TReportValue (TTimeCardReport::*get)(TReport&)) {
    TReportVariable variable;
    variable.Name = name;
    variable.Kind = TVariableKind::Computed;
    variable.GetData = [this, get](TReport& report) { return (this->*get)(report); };
    return variable;
  };
  std::vector<TReportVariable>& variables = Report.Variables;
  TReportVariable dateTime;
  dateTime.Name = "DateTimeVar";
  dateTime.Kind = TVariableKind::RunDateTime;
  dateTime.Format = "%m/%d/%Y %H:%M";
  variables.push_back(dateTime);
  TReportVariable pageNo;
  pageNo.Name = "PageNoVar";
  pageNo.Kind = TVariableKind::PageNumber;
  variables.push_back(pageNo);
  variables.push_back(Field("StartVar", "Start Time"));
  variables.push_back(Field("StopVar", "Stop Time"));
  variables.push_back(Field("EmployeeVar", "Employee ID"));
  variables.push_back(Field("ElapsedVar", "Elapsed"));
  variables.push_back(computed("ElapsedTimeOutVar", &TTimeCardReport::ElapsedTimeOutVarGetData));
  variables.push_back(computed("EmplNameVar", &TTimeCardReport::EmplNameVarGetData));
  // Its number feeds RunningTotalVar, which the two total strings read at group and report level.
  variables.push_back(computed("ElapsedIntermediateVariable",
                               &TTimeCardReport::ElapsedIntermediateVariableGetData));
  TReportVariable running;
  running.Name = "RunningTotalVar";
  running.Kind = TVariableKind::RunningTotal;
  running.Summed = "ElapsedIntermediateVariable";
  variables.push_back(running);
  variables.push_back(computed("GroupTotalString", &TTimeCardReport::GroupTotalStringGetData));
  variables.push_back(computed("ReportTotalString", &TTimeCardReport::ReportTotalStringGetData));
}

TReportLayout TTimeCardReport::Run(TReportDataSource& data, const TCurrentSettings& settings) {
  // Title is copied in again on each run. Report1BeforePrint elides from Title, not from this
  // text, so a title cut short once is not cut again.
  Report.PageHeader.Element("TitleLabel").Text = Title;
  // runSettings_ points at the caller's settings only while the run lasts. TRunEnd clears it and
  // the card map on every way out, exceptions included, so RunSettings throws once the run is
  // over.
  runSettings_ = &settings;
  struct TRunEnd {
    const TCurrentSettings*& settings;
    std::map<std::string, const TCardPay*>& cards;
    ~TRunEnd() {
      settings = nullptr;
      cards.clear();
    }
  } runEnd{runSettings_, cardOf_};
  // Without pay the listing is laid out exactly as it always was.
  if (!Pay) return Report.Run(data);
  for (const TCardPay& card : Pay->Cards) {
    // Keys are converted to UTF-8 to match groupEmployee_, which comes from the printed
    // EmployeeVar text. When an employee repeats, emplace keeps the first card. The pointers refer
    // into Pay, so Pay must not change during the run.
    cardOf_.emplace(engine::Windows1252ToUtf8(card.Employee), &card);
  }
  // Clearing it keeps the last employee of an earlier run from reaching this run's first footer.
  groupEmployee_.clear();
  // Both parts carry the moment the run started.
  const std::function<std::tm()> clock = Report.Clock;
  // The caller's clock, or the local time if there is none, is read once. The frozen Report.Clock
  // is then copied into the summary, so the listing and the summary both print this moment.
  const std::tm started = clock ? clock() : LocalNow();
  Report.Clock = [started] { return started; };
  struct TClockBack {
    std::function<std::tm()>& clock;
    const std::function<std::tm()>& kept;
    ~TClockBack() { clock = kept; }
  } clockBack{Report.Clock, clock};
  TReportLayout layout = Report.Run(data);
  // Calculator mode keeps no cards (nor group footers), so no summary.
  if (settings.CalculatorMode) return layout;
  // The listing's page count becomes the summary's page offset.
  std::vector<TReportPage> summary = RunSummary(static_cast<int>(layout.Pages.size()));
  for (TReportPage& page : summary) layout.Pages.push_back(std::move(page));
  return layout;
}

std::vector<TReportPage> TTimeCardReport::RunSummary(int pagesBefore) {
  TReport summary;
  // The summary uses the listing's page setup and the frozen clock.
  summary.Page = Report.Page;
  summary.Clock = Report.Clock;
  summary.ReportHeader.Enabled = false;
  // The listing's page header as its last page printed it (title, user,
  // pay period, page number), over the summary's own headings.
  summary.PageHeader = Report.PageHeader;
  summary.PageHeader.Name = "SummaryPageHeaderBand";
  // It sits between the copied rule at 72 and the summary headings at 99.
  summary.PageHeader.Elements.push_back(
      Label("PayrollSummaryLabel", 8, 80, 697, {13, true}, "Payroll Summary"));
  summary.Detail.Name = "SummaryDetailBand";
  summary.Detail.Height = 17;
  summary.ReportFooter.Name = "SummaryFooterBand";
  summary.ReportFooter.Height = 30;
  summary.ReportFooter.Elements.push_back(Rule("SummaryRule", 8, 4, 697));
  // The batch sums, in column order, for the footer row below the rule.
  const TPayRow totals = {"Batch Total", PayHoursText(Pay->RegularMs),
                          PayHoursText(Pay->OvertimeMs), PayHoursText(Pay->BreakMs),
                          PayMoneyText(Pay->GrossCents)};
  for (std::size_t i = 0; i < kPayColumnCount; ++i) {
    const TPayColumn& column = kPayColumns[i];
    const std::string field = column.Field;
    TReportElement heading = Label("", column.Left, 99, column.Width, {12, true, false, true},
                                   column.Heading, column.Alignment);
    heading.Name = field + "SummaryHeading";
    summary.PageHeader.Elements.push_back(heading);
    // Each detail cell binds field + "Var", the Field variable added below, which TPayRowSource
    // answers for the current row.
    TReportElement value = Text("", column.Left, 0, column.Width, {13}, column.Alignment);
    value.Name = field + "SummaryLabel";
    value.Variable = field + "Var";
    summary.Detail.Elements.push_back(value);
    // The totals sit 10 pixels down, below the rule drawn at 4.
    TReportElement total = Text("", column.Left, 10, column.Width, {13, true}, column.Alignment);
    total.Name = field + "SummaryTotal";
    total.Text = totals[i];
    summary.ReportFooter.Elements.push_back(total);
    summary.Variables.push_back(Field((field + "Var").c_str(), column.Field));
  }
  summary.PageFooter = Report.PageFooter;
  // Only the run date and time and the page number are copied, because the copied page header
  // binds only DateTimeVar and PageNoVar.
  for (const TReportVariable& variable : Report.Variables) {
    if (variable.Kind == TVariableKind::RunDateTime || variable.Kind == TVariableKind::PageNumber) {
      summary.Variables.push_back(variable);
    }
  }
  // The alternation is local and starts unshaded for each summary, whatever ShadeNextLine holds.
  // The lambda captures it by reference, which is sound only because summary.Run ends before this
  // function does.
  bool shade = false;
  summary.Detail.BeforePrint = [this, &shade](TReport&, TReportBand& band) {
    band.ShadeLevel = !NoShading && shade ? kLineShade : 0;
    shade = !shade;
  };
  // The face is applied after every summary element has been added, so the new headings, cells and
  // totals get the printer's face too.
  ApplyFace(summary, PrinterFace(RunSettings().PrinterFont));

  std::vector<TPayRow> rows;
  rows.reserve(Pay->Cards.size());
  for (const TCardPay& card : Pay->Cards) {
    rows.push_back({engine::Windows1252ToUtf8(card.Employee), PayHoursText(card.RegularMs),
                    PayHoursText(card.OvertimeMs), PayHoursText(card.BreakMs),
                    card.RateCents ? PayMoneyText(card.GrossCents) : std::string("no rate")});
  }
  TPayRowSource source(rows);
  // The copied page number hook captures `this` and prints pageOffset_ plus the summary's own page
  // number. After a three-page listing, the summary's first page reads "Page: 4". TOffsetBack
  // resets the offset to 0 for the next listing.
  pageOffset_ = pagesBefore;
  struct TOffsetBack {
    int& offset;
    ~TOffsetBack() { offset = 0; }
  } offsetBack{pageOffset_};
  TReportLayout layout = summary.Run(source);
  // The layout's page numbers are moved on by the same offset that the printed labels use.
  for (TReportPage& page : layout.Pages) page.Number += pagesBefore;
  return std::move(layout.Pages);
}

std::string TTimeCardReport::PayMoneyText(std::int64_t cents) const {
  // Without the painting side's formatter, FormatMoneyCents writes the amount.
  return MoneyText ? MoneyText(cents) : FormatMoneyCents(cents);
}

std::string TTimeCardReport::PayHoursText(std::int64_t ms) const {
  // The milliseconds become a fraction of a day: 9 × kMsPerHour gives 9 / 24 = 0.375.
  return FormatDuration(static_cast<double>(ms) / (24.0 * kMsPerHour), !RunSettings().ResultUnits);
}

const TCurrentSettings& TTimeCardReport::RunSettings() const {
  // Every event that reads settings works only inside Run.
  if (runSettings_ == nullptr) throw std::logic_error("The time card report is not running.");
  return *runSettings_;
}

// Gives twice the smaller distance from the title's centre to either neighbour. For example, the
// centre is 208 + 305/2 = 360.5 and the left limit is 161 + 8 = 169; with the page number starting
// at 655, the right limit is 647. The room is then 2 × 191.5 = 383, and 0 when the boxes overlap.
double TTimeCardReport::TitleRoom(TReport& report) {
  // Clear of its neighbours' boxes by a blank's width, centred as it is.
  constexpr double kGap = 8;
  TReportBand& band = report.PageHeader;
  const TReportElement& title = band.Element("TitleLabel");
  const TReportElement& date = band.Element("DateTimeLabel");
  const TReportElement& pageNo = band.Element("PageNoLabel");
  const double centre = title.Left + title.Width / 2.0;
  const double left = date.Left + date.Width + kGap;
  const double right = PageNoLeft(report.Page, pageNo.Width) - kGap;
  return 2 * std::max(0.0, std::min(centre - left, right - centre));
}

void TTimeCardReport::Report1BeforePrint(TReport& report) {
  // The printer's face goes on before the title is measured, so the width is taken in the face
  // that prints.
  ApplyPrinterFont(*this, RunSettings().PrinterFont);
  TReportElement& title = report.PageHeader.Element("TitleLabel");
  title.Text = ElideToWidth(Title, TitleRoom(report), [this, &title](const std::string& text) {
    if (TextWidth) return TextWidth(title.Font, text);
    std::size_t characters = 0;
    // Counts UTF-8 code points by skipping continuation bytes. "Horvane" at 15 pixels measures 0.6
    // × 15 × 7 = 63.
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return 0.6 * title.Font.PixelHeight * static_cast<double>(characters);
  });
  report.PageHeader.Element("DateLabel").Text = "Pay Period Ending " + PayDateText;
  report.PageHeader.Element("UserLabel").Text = "User: " + UserName;
  TReportGroup& group = report.Group("EmployeeGroup");
  const bool calculator = RunSettings().CalculatorMode;
  // With the group header and footer off in calculator mode, the page header's headings print
  // instead (HeadingLabelPrintWhen).
  group.Header.Enabled = !calculator;
  group.Footer.Enabled = !calculator;
  // The height is set again on each run because Pay can come and go between runs.
  group.Footer.Height = Pay ? kPayFooterHeight : kGroupFooterHeight;
  group.ForceNewPage = SeparatePages;
}

void TTimeCardReport::PageNoLabelBeforePrint(TReport& report, TReportElement& label) {
  // pageOffset_ is 0 for the listing, so it counts from the engine's own page number.
  label.Text = "Page: " + std::to_string(pageOffset_ + report.PageNumber());
  label.Left = PageNoLeft(report.Page, label.Width);
}

void TTimeCardReport::DetailBandBeforePrint(TReport& report, TReportBand& band) {
  // Each detail line records its employee, and the group footer that follows reads it to find the
  // card.
  if (Pay) groupEmployee_ = report.Value("EmployeeVar").Text;
  if (NoShading) {
    band.ShadeLevel = 0;
    return;
  }
  // ShadeNextLine is a member, so the alternation goes on from the previous run.
  band.ShadeLevel = ShadeNextLine ? kLineShade : 0;
  ShadeNextLine = !ShadeNextLine;
}

bool TTimeCardReport::RoundingLabelLabelPrintWhen(TReport&) {
  return RunSettings().Rounding > 0;
}

bool TTimeCardReport::HeadingLabelPrintWhen(TReport&) {
  return RunSettings().CalculatorMode;
}

TReportValue TTimeCardReport::ElapsedTimeOutVarGetData(TReport& report) {
  const double elapsed = report.Value("ElapsedVar").Number;
  return {FormatDuration(elapsed, !RunSettings().ResultUnits), elapsed};
}

TReportValue TTimeCardReport::EmplNameVarGetData(TReport& report) {
  const std::string id = report.Value("EmployeeVar").Text;
  // An empty ID gives empty text, so no "Employee:" caption prints without an employee.
  return {id.empty() ? std::string() : "Employee:  " + id, 0};
}

TReportValue TTimeCardReport::ElapsedIntermediateVariableGetData(TReport& report) {
  const double elapsed = report.Value("ElapsedVar").Number;
  // The text is only a printout; RunningTotalVar sums the number.
  return {std::to_string(elapsed), elapsed};
}

TReportValue TTimeCardReport::GroupTotalStringGetData(TReport& report) {
  // Level 1 is the employee group and level 0 is the whole report.
  const double total = report.Total("RunningTotalVar", 1);
  return {TotalText(total, RunSettings()), total};
}

TReportValue TTimeCardReport::ReportTotalStringGetData(TReport& report) {
  const double total = report.Total("RunningTotalVar", 0);
  return {TotalText(total, RunSettings()), total};
}

void TTimeCardReport::GroupFooterBandBeforePrint(TReport&, TReportBand& band) {
  if (!Pay) return;
  // Lines of an ID the employee list lacks belong to no card: their group
  // prints its hours as nothing.
  const auto found = cardOf_.find(groupEmployee_);
  const TCardPay* card = found == cardOf_.end() ? nullptr : found->second;
  // Takes a member pointer so that one lambda serves all three hour fields, and gives empty text
  // when there is no card.
  const auto hours = [&](std::int64_t TCardPay::*member) {
    return card ? PayHoursText(card->*member) : std::string();
  };
  band.Element("GroupRegularLabel").Text = hours(&TCardPay::RegularMs);
  band.Element("GroupOvertimeLabel").Text = hours(&TCardPay::OvertimeMs);
  band.Element("GroupBreaksLabel").Text = hours(&TCardPay::BreakMs);
  // With no card the value is empty, with a zero rate it reads "no rate", and otherwise it shows
  // the gross amount.
  band.Element("GroupGrossLabel").Text = card == nullptr   ? std::string()
                                         : card->RateCents ? PayMoneyText(card->GrossCents)
                                                           : "no rate";
}

void ApplyPrinterFont(TTimeCardReport& report, const TFontRecord& font) {
  // Only the listing's template is changed; RunSummary applies the face to its own report itself.
  ApplyFace(report.Report, PrinterFace(font));
}

}  // namespace horvane::print
