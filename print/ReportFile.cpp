// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/ReportFile.h"

#include <QIODevice>

#include "data/DM.h"
#include "files/ReplaceFile.h"
#include "print/MoneyText.h"
#include "print/ReportLines.h"
#include "print/ReportPainter.h"
#include "print/ReportPay.h"
#include "print/ReportPdf.h"
#include "print/TimeCardReport.h"

namespace horvane::print {
namespace {

// Hands what the PDF writer writes on to the file being replaced, in
// blocks: the writer writes in pieces of a few bytes, and a long report
// should be held in memory neither whole nor twice.
class TSinkDevice final : public QIODevice {
 public:
  explicit TSinkDevice(TFileSink& sink) : sink_(sink) {
    block_.reserve(kBlock);
    open(QIODevice::WriteOnly);
  }
  bool isSequential() const override { return true; }
  // False when the file took not all of it.
  bool Finish() { return Pass() && good_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    block_.append(data, static_cast<std::size_t>(size));
    if (block_.size() >= kBlock && !Pass()) return -1;
    return size;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  bool Pass() {
    if (!block_.empty()) good_ = good_ && sink_(block_.data(), block_.size());
    block_.clear();
    return good_;
  }
  TFileSink& sink_;
  std::string block_;
  bool good_ = true;
};

}  // namespace

TReportFileResult WriteTimeCardReportFile(TDM& dm, const TCurrentSettings& settings,
                                          std::chrono::year_month_day payDate,
                                          const TReportFileOptions& options,
                                          const std::string& path, const TPayData* pay,
                                          const std::vector<std::string>& employees) {
  const std::vector<TTimeLine> lines = ReportLines(dm, options.Employee);
  if (options.Employee && lines.empty()) return TReportFileResult::NoLines;

  TTimeCardReport report;
  report.Title = options.Title;
  report.SeparatePages = options.SeparatePages;
  report.NoShading = options.NoShading;
  report.PayDateText = PayDateText(payDate);
  report.TextWidth = ReportTextWidth;
  report.MoneyText = ReportMoneyText;
  if (pay) report.Pay = ReportPay(dm, employees, *pay, options.Employee);
  TTimeLineSource source(lines, settings);
  const TReportLayout layout = report.Run(source, settings);

  return WriteReportLayoutFile(layout, path);
}

TReportFileResult WriteReportLayoutFile(const TReportLayout& layout, const std::string& path) {
  bool drawn = true;
  const bool written = ReplaceFileContents(path, [&](TFileSink& sink) {
    TSinkDevice device(sink);
    drawn = WriteReportPdf(layout, device, QString::fromUtf8(kReportJobTitle));
    return device.Finish() && drawn;
  });
  if (!drawn) return TReportFileResult::NotDrawn;
  return written ? TReportFileResult::Written : TReportFileResult::NotWritten;
}

}  // namespace horvane::print
