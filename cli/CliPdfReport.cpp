// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// report: the time card report as a PDF, without a display.
#include <QGuiApplication>
#include <memory>
#include <string>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "data/EmployeeId.h"
#include "data/SameFile.h"
#include "engine/public/TextCodec.h"
#include "print/ReportFile.h"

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

}  // namespace

int RunReport(const TReportOptions& options, std::ostream&, std::ostream& err) {
  if (WouldReplaceInput(options.OutPath, options.File)) {
    err << options.OutPath << ": the report would replace the document it is read from\n";
    return kExitUsage;
  }
  // Refused as import refuses what it reads: bytes that are not UTF-8.
  if (std::string unused; const auto refusal = engine::Utf8ToWindows1252(options.Title, unused)) {
    if (!refusal->Character) {
      err << "--title: " << refusal->Message() << '\n';
      return kExitRefused;
    }
  }
  std::optional<std::string> employee;
  if (options.Employee) {
    std::string stored;
    if (const auto refusal = engine::Utf8ToWindows1252(*options.Employee, stored)) {
      err << "--employee: " << refusal->Message() << '\n';
      return kExitRefused;
    }
    // Trimmed and upper-cased as import and the employee box leave an ID,
    // so that " ann " names the employee ANN.
    stored = UpperCaseId(TrimEmployeeId(stored));
    if (const std::string problem = EmployeeIdProblem(stored); !problem.empty()) {
      err << "--employee: " << problem << '\n';
      return kExitRefused;
    }
    employee = stored;
  }
  TCliSession session(err);
  if (const int loaded = LoadForReading(session, options.File, err); loaded != kExitOk) {
    return loaded;
  }
  if (employee && session.Settings.CalculatorMode) {
    err << options.File << ": the document is in calculator mode; its report covers every line\n";
    return kExitRefused;
  }
  const TQtMessagesTo messages(err);
  const std::unique_ptr<QGuiApplication> app = EnsureGuiApplication();
  const print::TReportFileOptions report{.Employee = employee,
                                         .SeparatePages = options.SeparatePages,
                                         .NoShading = options.NoShading,
                                         .Title = options.Title};
  // The document's pay lines and payroll summary, as the window prints them.
  switch (print::WriteTimeCardReportFile(session.Dm, session.Settings, session.State.PayDate,
                                         report, options.OutPath, &session.Pay,
                                         session.State.EmployeeList())) {
    case print::TReportFileResult::Written:
      break;
    case print::TReportFileResult::NoLines:
      err << options.File << ": no time lines for employee " << engine::Windows1252ToUtf8(*employee)
          << '\n';
      return kExitRefused;
    case print::TReportFileResult::NotDrawn:
      err << options.OutPath << ": the report could not be drawn\n";
      return kExitUsage;
    case print::TReportFileResult::NotWritten:
      err << options.OutPath << ": cannot be written\n";
      return kExitUsage;
  }
  return kExitOk;
}

}  // namespace horvane::cli
