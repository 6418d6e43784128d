// report: the time card report as a PDF, without a display.
#include <QGuiApplication>
#include <QIODevice>
#include <memory>
#include <string>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "data/ReplaceFile.h"
#include "engine/TextCodec.h"
#include "print/ReportPdf.h"
#include "print/TimeCardReport.h"
#include "print/WorkTabSource.h"
#include "settings/CurrentSettings.h"

namespace horvane::cli {
namespace {

// The report needs Qt's fonts and painting, which need an application
// object; payroll scripts run without a display, so unless told otherwise
// it is made on the offscreen platform, for this command only.
std::unique_ptr<QGuiApplication> EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return nullptr;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "horvane-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

// Qt's complaints during the command go to the command's error stream;
// the note that a desktop session's runtime folder is missing (as it is
// under cron and in containers) says nothing about the report and is left
// out.
std::ostream* qtMessages = nullptr;

void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || qtMessages == nullptr) return;
  if (message.startsWith(QStringLiteral("QStandardPaths:"))) return;
  *qtMessages << "horvane-cli: " << message.toStdString() << '\n';
}

class TQtMessagesTo {
 public:
  explicit TQtMessagesTo(std::ostream& err) : previous_(qInstallMessageHandler(QtMessage)) {
    qtMessages = &err;
  }
  ~TQtMessagesTo() {
    qInstallMessageHandler(previous_);
    qtMessages = nullptr;
  }
  TQtMessagesTo(const TQtMessagesTo&) = delete;
  TQtMessagesTo& operator=(const TQtMessagesTo&) = delete;

 private:
  QtMessageHandler previous_;
};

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

int RunReport(const TReportOptions& options, std::ostream&, std::ostream& err) {
  TCliSession session(err);
  if (!session.Load(options.File)) {
    err << options.File << ": not read\n";
    return kExitUsage;
  }
  std::optional<std::string> employee;
  if (options.Employee) {
    std::string stored;
    if (const auto refusal = engine::Utf8ToWindows1252(*options.Employee, stored)) {
      err << "--employee: " << refusal->Message() << '\n';
      return kExitRefused;
    }
    if (CurrentSettings().CalculatorMode) {
      err << options.File << ": the document is in calculator mode; its report covers every line\n";
      return kExitRefused;
    }
    // As the report options' list has it.
    employee = UpperCaseId(stored);
  }
  print::SelectReportLines(session.Dm, employee);
  if (employee && session.Dm.WorkTab.Eof()) {
    err << options.File << ": no time lines for employee " << *options.Employee << '\n';
    return kExitRefused;
  }

  const TQtMessagesTo messages(err);
  const std::unique_ptr<QGuiApplication> app = EnsureGuiApplication();
  print::TTimeCardReport report;
  report.Title = options.Title;
  report.SeparatePages = options.SeparatePages;
  report.NoShading = options.NoShading;
  report.PayDateText = print::PayDateText(session.State.PayDate);
  print::TWorkTabSource lines(session.Dm);
  const print::TReportLayout layout = report.Run(lines);

  bool drawn = true;
  const bool written = ReplaceFileContents(options.OutPath, [&](TFileSink& sink) {
    TSinkDevice device(sink);
    drawn = print::WriteReportPdf(layout, device, QString::fromUtf8(print::kReportJobTitle));
    return device.Finish() && drawn;
  });
  if (!drawn) {
    err << options.OutPath << ": the report could not be drawn\n";
    return kExitUsage;
  }
  if (!written) {
    err << options.OutPath << ": cannot be written\n";
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace horvane::cli
