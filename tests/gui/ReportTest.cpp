// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The report options dialog and the report's way to the screen, the
// printer and PDF: real dialogs driven as a user would, and the PDFs of the
// preview's "Save as PDF" and of horvane-cli read back with pdftotext.
#include <QToolButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "data/DocumentFile.h"
#include "print/DestinationDialog.h"
#include "print/PrintForms.h"
#include "print/PrintRun.h"
#include "settings/CurrentSettings.h"

using horvane::app::MainForm;
using horvane::testing::TGuiFixture;
using horvane::testing::ToolButton;

namespace {

// Answers the modal windows of a report run as they come up: each step
// gets the active modal window and answers true once it has dealt with it.
class TModalScript {
 public:
  using TStep = std::function<bool(QWidget*)>;
  // Every 20 ms the timer looks at the window that is modal at that moment and offers it to the
  // front step only. A step that returns false is kept and offered again on the next tick, so the
  // steps are answered strictly in order. The timer keeps firing inside the nested event loops of
  // modal dialogs, so one script can answer a dialog opened from another dialog.
  explicit TModalScript(std::deque<TStep> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // No modal window up yet, or every step already answered: this tick does nothing.
      if (modal == nullptr || steps_.empty()) return;
      if (steps_.front()(modal)) {
        steps_.pop_front();
        ++done_;
      }
    });
    timer_.start(20);
  }
  // Counts the steps answered so far.
  int Done() const { return done_; }
  // Tests check this after the click that opened the dialogs has returned. That click blocks until
  // the last modal loop ends, so a step that was never matched shows up here as false.
  bool Finished() const { return steps_.empty(); }

 private:
  QTimer timer_;
  std::deque<TStep> steps_;
  int done_ = 0;
};

template <typename T>
T* Child(QWidget* parent, const char* name) {
  return parent->findChild<T*>(QString::fromLatin1(name));
}

// The options dialog: `prepare` sets it up, then OK.
TModalScript::TStep Options(std::function<void(horvane::app::TPrintSelectionForm*)> prepare = {}) {
  // Any other modal window makes the step wait. The `prepare` callback is optional; an empty one
  // leaves the dialog as it opened.
  return [prepare](QWidget* modal) {
    auto* form = qobject_cast<horvane::app::TPrintSelectionForm*>(modal);
    if (form == nullptr) return false;
    if (prepare) prepare(form);
    // OK runs the report's own dialogs: clicked from a fresh timer, so
    // that this script keeps answering them.
    QTimer::singleShot(0, form->OKButton,
                       [button = form->OKButton] { QTest::mouseClick(button, Qt::LeftButton); });
    return true;
  };
}

// Picks screen or printer in the destination dialog and accepts it. Screen leads to the preview
// and printer leads to the print dialog, as the tests that follow expect.
TModalScript::TStep Destination(bool printer) {
  return [printer](QWidget* modal) {
    auto* dialog = qobject_cast<horvane::print::TDestinationDialog*>(modal);
    if (dialog == nullptr) return false;
    (printer ? dialog->PrinterButton : dialog->ScreenButton)->setChecked(true);
    dialog->accept();
    return true;
  };
}

// The preview: Save as PDF (the prompt answers with `pdf`), then close.
TModalScript::TStep PreviewSavingPdf(horvane::testing::TScriptedPrompt& prompt,
                                     const QString& pdf) {
  // `prompt` is captured by reference, so it must outlive the script; `pdf` is copied.
  return [&prompt, pdf](QWidget* modal) {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
    if (preview == nullptr) return false;
    horvane::testing::SaveScreenshot(preview, QStringLiteral("report-preview"));
    // The answer is queued before the action is triggered, so the scripted prompt already holds
    // the file name when the save dialog asks for one.
    prompt.dialogAnswers.push_back({true, pdf.toStdString()});
    auto* save = preview->findChild<QAction*>(QStringLiteral("SaveAsPdfAction"));
    if (save == nullptr) {
      qWarning("no Save as PDF action");
    } else {
      save->trigger();
    }
    // The preview is closed whether or not the action was found, so a missing action shows up as a
    // failed PDF check and not as a hang.
    preview->reject();
    return true;
  };
}

// Each line is appended for `employee`, which is first added and made current. Elapsed time is
// stored as a fraction of a day: 60 minutes gives 60 / 1440 ≈ 0.0417. `minutes` is not derived
// from start and stop, so callers keep the three consistent.
void AddLine(const std::string& employee, const std::string& start, const std::string& stop,
             int minutes) {
  MainForm->Session().State.AddEmployee(employee);
  MainForm->Session().State.CurrentEmployee = employee;
  MainForm->Dm().TimeTrx.Append();
  MainForm->Dm().TimeTrxStartTime->SetAsString(start);
  MainForm->Dm().TimeTrxStopTime->SetAsString(stop);
  MainForm->Dm().TimeTrxElapsed->SetAsDateTime(minutes / 1440.0);
  MainForm->Dm().TimeTrx.Post();
}

// If the program does not finish within 60 s, or cannot be started, the result is an empty string
// and `*exitCode` is left as the caller set it. Only standard output is read.
QString Run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) return {};
  if (exitCode != nullptr) *exitCode = process.exitCode();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// With "-" pdftotext writes the text to standard output. `-layout` keeps each row's words on one
// line, and each page ends with a form feed, which the page count below relies on.
QString PdfText(const QString& pdf) {
  return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The first page as a PNG among the screenshots, to be looked at.
void RenderFirstPage(const QString& pdf, const QString& name) {
  // Screenshots go to HORVANE_SCREENSHOTS when it is set and not empty, otherwise to the temp
  // folder.
  const char* folder = std::getenv("HORVANE_SCREENSHOTS");
  const QString path = folder && *folder ? QString::fromLocal8Bit(folder) : QDir::tempPath();
  QDir().mkpath(path);
  Run(QStringLiteral("pdftoppm"),
      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"),
       QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
       QStringLiteral("-singlefile"), pdf, path + u'/' + name});
  // With `-singlefile`, pdftoppm writes exactly `<name>.png` for page 1 at 96 dpi, so that file is
  // what is checked. A failure is recorded, but the caller carries on.
  QVERIFY(QFileInfo::exists(path + u'/' + name + QStringLiteral(".png")));
}

// Output that is empty or not JSON gives an empty object, and the lists read from it then come out
// empty.
QJsonObject CliJson(const QStringList& arguments) {
  return QJsonDocument::fromJson(Run(QStringLiteral(HORVANE_CLI_PATH), arguments).toUtf8())
      .object();
}

// The words of the report that must come in this order: the title, each
// employee with each line's start, stop and elapsed time and the
// employee's total, then the report total, all as horvane-cli reads the
// same document.
QStringList ExpectedWords(const QString& document, const QString& title) {
  // The employees and their totals come from `info`, and the lines come from `export`. Employees
  // follow info's order, and each one's lines follow export's order. Every employee scan walks all
  // lines, keeping only that employee's.
  const QJsonObject info = CliJson({QStringLiteral("info"), document, QStringLiteral("--json")});
  const QJsonObject all = CliJson(
      {QStringLiteral("export"), document, QStringLiteral("--format"), QStringLiteral("json")});
  // The title is split into words the same way InOrder splits the PDF text, so the two compare
  // word for word.
  QStringList words = title.split(u' ', Qt::SkipEmptyParts);
  for (const QJsonValue& employee : info[QStringLiteral("employees")].toArray()) {
    const QString id = employee[QStringLiteral("employee")].toString();
    words << QStringLiteral("Employee:") << id;
    for (const QJsonValue& line : all[QStringLiteral("lines")].toArray()) {
      if (line[QStringLiteral("employee")].toString() != id) continue;
      words << line[QStringLiteral("start")].toString() << line[QStringLiteral("stop")].toString()
            << line[QStringLiteral("elapsed")].toString();
    }
    words << QStringLiteral("Total") << QStringLiteral("for") << QStringLiteral("Employee")
          << employee[QStringLiteral("total")].toString();
  }
  words << QStringLiteral("Report") << QStringLiteral("Total")
        << info[QStringLiteral("batch_total")].toString();
  return words;
}

// True when `expected` occur in `text`'s words in this order.
bool InOrder(const QString& text, const QStringList& expected, QString* missing) {
  // This is a greedy subsequence match. Each expected word must appear after the one matched
  // before it, and other words may lie between. Example: in "A x B", {A, B} matches but {B, A}
  // fails with `*missing` set to "A". `missing` must not be null.
  const QStringList words =
      text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  qsizetype at = 0;
  for (const QString& word : expected) {
    while (at < words.size() && words[at] != word) ++at;
    if (at == words.size()) {
      *missing = word;
      return false;
    }
    ++at;
  }
  return true;
}

}  // namespace

class ReportTest : public QObject {
  Q_OBJECT

 private slots:
  void optionsListEmployeesAllFirstAndKeepTheirChoices() {
    TGuiFixture fixture;
    fixture.Start();
    // The employees are added out of order, so the sorted list checked below shows that the dialog
    // sorts them.
    AddLine("ZED", "08:00", "09:00", 60);
    AddLine("ANN", "08:00", "09:00", 60);
    AddLine("BOB", "08:00", "09:00", 60);
    // Kept to show that a cancelled run leaves WorkTab's index as it was.
    const std::string indexBefore = MainForm->Dm().WorkTab.IndexName();

    // Cancel after changing everything: nothing runs, WorkTab is untouched,
    // and the dialog shows the changes next time.
    TModalScript cancel({[](QWidget* modal) {
      auto* form = qobject_cast<horvane::app::TPrintSelectionForm*>(modal);
      if (form == nullptr) return false;
      QStringList items;
      for (int i = 0; i < form->EmployeeIDCombo->count(); ++i)
        items << form->EmployeeIDCombo->itemText(i);
      // Run as a lambda because a failed QCOMPARE returns only from the lambda. The step still
      // clicks Cancel, so the dialog does not stay open after a failure.
      [&] {
        // " ALL EMPLOYEES" starts with a space and comes first, before the sorted IDs.
        QCOMPARE(items, (QStringList{QStringLiteral(" ALL EMPLOYEES"), QStringLiteral("ANN"),
                                     QStringLiteral("BOB"), QStringLiteral("ZED")}));
        QCOMPARE(form->EmployeeIDCombo->currentIndex(), 0);
        QCOMPARE(form->ReportTitle->text(), QStringLiteral("Horvane"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Report Options"));
        QVERIFY(form->EmployeeIDCombo->isEnabled());
        QCOMPARE(QApplication::focusWidget(), form->OKButton);
        QCOMPARE(form->ReportTitle->font().pixelSize(), 12);
        QCOMPARE(form->EmployeeIDCombo->lineEdit()->font().pixelSize(), 12);
      }();
      horvane::testing::SaveScreenshot(form, QStringLiteral("report-options"));
      form->SeparatePageCheckbox->setChecked(true);
      form->NoShadingCheckbox->setChecked(true);
      form->ReportTitle->setText(QStringLiteral("Week 11"));
      QTest::mouseClick(form->CancelButton, Qt::LeftButton);
      return true;
    }});
    // This click returns only after the dialog has closed, so Finished() can be checked at once.
    ToolButton("PrintButton")->click();
    QVERIFY(cancel.Finished());
    QCOMPARE(MainForm->Dm().WorkTab.IndexName(), indexBefore);

    // Calculator mode: the list and the page switch are out of use.
    ToolButton("CalculatorModeButton")->click();
    QVERIFY(MainForm->Settings().CalculatorMode);
    // The same options dialog is shown again. The choices made before Cancel are expected to still
    // be there.
    TModalScript again({[](QWidget* modal) {
      auto* form = qobject_cast<horvane::app::TPrintSelectionForm*>(modal);
      if (form == nullptr) return false;
      [&] {
        QVERIFY(form->SeparatePageCheckbox->isChecked());
        QVERIFY(form->NoShadingCheckbox->isChecked());
        QCOMPARE(form->ReportTitle->text(), QStringLiteral("Week 11"));
        QVERIFY(!form->EmployeeIDCombo->isEnabled());
        QVERIFY(!form->SeparatePageCheckbox->isEnabled());
        QVERIFY(form->NoShadingCheckbox->isEnabled());
      }();
      form->reject();
      return true;
    }});
    ToolButton("PrintButton")->click();
    QVERIFY(again.Finished());
  }

  void typedTextPicksAnEmployeeOrNoneAtAll() {
    TGuiFixture fixture;
    fixture.Start();
    AddLine("ANN", "08:00", "09:00", 60);
    AddLine("O'BRIEN", "08:00", "09:00", 60);
    // The dialog is driven directly here, without the print button. SetContext gives it the print
    // form, data, state and settings, and the nulls at the end clear them again.
    auto* form = MainForm->findChild<horvane::app::TPrintSelectionForm*>("PrintSelectionForm");
    form->SetContext(MainForm->findChild<horvane::app::TPrintForm*>("PrintForm"), &MainForm->Dm(),
                     &MainForm->Session().State, &MainForm->Settings());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // The selection and text are cleared first, so the typed text is the only thing that picks the
    // employee.
    form->EmployeeIDCombo->setCurrentIndex(-1);
    form->EmployeeIDCombo->lineEdit()->clear();
    // Lowercase typing with an apostrophe still picks "O'BRIEN".
    horvane::testing::TypeText(form->EmployeeIDCombo->lineEdit(), QStringLiteral("o'brien"));
    QCOMPARE(form->EmployeeIDCombo->currentText(), QStringLiteral("O'BRIEN"));
    QCOMPARE(form->SelectedEmployee(), std::optional<std::string>("O'BRIEN"));
    // Unknown text and the all-employees entry at index 0 both give no single employee.
    form->EmployeeIDCombo->setEditText(QStringLiteral("NOBODY"));
    QCOMPARE(form->SelectedEmployee(), std::nullopt);
    form->EmployeeIDCombo->setCurrentIndex(0);
    QCOMPARE(form->SelectedEmployee(), std::nullopt);
    // The clear key empties the list's text.
    QTest::keyClick(form->EmployeeIDCombo->lineEdit(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(form->EmployeeIDCombo->currentText(), QString());
    form->reject();
    form->SetContext(nullptr, nullptr, nullptr, nullptr);
  }

  // One employee, through the preview, as a PDF from the QPrinter; and the
  // whole document through horvane-cli; both read back against the tool's
  // own reading of the same document.
  void pdfsFromThePreviewAndTheToolSayWhatTheDocumentHolds() {
    // Three employees with interleaved lines. O'BRIEN has 510 + 45 = 555 minutes, which is the
    // 9:15 report total expected for the one-employee preview.
    TGuiFixture fixture;
    fixture.Start();
    AddLine("BOB", "09:00", "10:00", 60);
    AddLine("ANN", "08:00", "12:00", 240);
    AddLine("O'BRIEN", "07:30", "16:00", 510);
    AddLine("ANN", "13:00", "14:30", 90);
    AddLine("BOB", "10:00", "10:15", 15);
    AddLine("O'BRIEN", "17:00", "17:45", 45);
    const QString folder = fixture.Root();
    const QString document = folder + QStringLiteral("/week.hvn");
    horvane::TDocumentContext context = MainForm->DocumentContext();
    // Saved first so that horvane-cli reads the same document as the window.
    QVERIFY(horvane::SaveDocument(context, document.toStdString()));
    // This name gives the "week.pdf" that the save prompt is expected to propose.
    MainForm->Session().State.DocumentName = "week";

    // The preview of O'BRIEN's lines, saved as PDF.
    const QString previewPdf = folder + QStringLiteral("/preview.pdf");
    // Steps in order: options (O'BRIEN and a title), screen as destination, then the preview saved
    // as PDF.
    TModalScript script({Options([](horvane::app::TPrintSelectionForm* form) {
                           form->EmployeeIDCombo->setCurrentIndex(
                               form->EmployeeIDCombo->findText(QStringLiteral("O'BRIEN")));
                           form->ReportTitle->setText(QStringLiteral("Payroll Week 11"));
                         }),
                         Destination(false), PreviewSavingPdf(fixture.prompt, previewPdf)});
    ToolButton("PrintButton")->click();
    QVERIFY(script.Finished());
    QCOMPARE(fixture.prompt.dialogsShown.size(), std::size_t(1));
    QCOMPARE(fixture.prompt.dialogsShown[0].proposedName, std::string("week.pdf"));
    QVERIFY(QFileInfo(previewPdf).size() > 0);
    const QString previewText = PdfText(previewPdf);
    QString missing;
    QStringList expected = ExpectedWords(document, QStringLiteral("Payroll Week 11"));
    // Only O'BRIEN's group, and the report total is that employee's.
    const qsizetype from = expected.indexOf(QStringLiteral("O'BRIEN"));
    const qsizetype to = expected.indexOf(QStringLiteral("Total"), from) + 4;
    QStringList one =
        expected.mid(0, 3) + QStringList{QStringLiteral("Employee:")} +
        expected.mid(from, to - from) +
        QStringList{QStringLiteral("Report"), QStringLiteral("Total"), QStringLiteral("9:15")};
    QVERIFY2(InOrder(previewText, one, &missing), qPrintable(missing + "\n" + previewText));
    // Only O'BRIEN's group is printed, so no other ID may appear.
    QVERIFY(!previewText.contains(QStringLiteral("ANN")));
    // The typed title takes the place of the default heading.
    QVERIFY(previewText.contains(QStringLiteral("Horvane Employee Time Listing")) == false);
    QVERIFY(previewText.contains(QStringLiteral("Pay Period Ending ")));
    QVERIFY(previewText.contains(QStringLiteral("Page: 1")));
    RenderFirstPage(previewPdf, QStringLiteral("report-qprinter-page1"));

    // The tool: every employee.
    const QString cliPdf = folder + QStringLiteral("/cli.pdf");
    // Starts at -1, so a run that never finished cannot pass the check against 0.
    int exitCode = -1;
    Run(QStringLiteral(HORVANE_CLI_PATH),
        {QStringLiteral("report"), document, QStringLiteral("-o"), cliPdf}, &exitCode);
    QCOMPARE(exitCode, 0);
    const QString cliText = PdfText(cliPdf);
    QVERIFY2(InOrder(cliText, ExpectedWords(document, QStringLiteral("Horvane")), &missing),
             qPrintable(missing + "\n" + cliText));
    RenderFirstPage(cliPdf, QStringLiteral("report-cli-page1"));
  }

  void printingGoesThroughThePrintDialogToThePrinter() {
    TGuiFixture fixture;
    fixture.Start();
    // 60 half-hour lines, 30 for ANN and then 30 for BOB, with one page per employee chosen below.
    for (int i = 0; i < 60; ++i) AddLine(i < 30 ? "ANN" : "BOB", "08:00", "08:30", 30);
    const QString pdf = fixture.Root() + QStringLiteral("/printed.pdf");
    // PDF output makes the accepted print dialog write to `pdf`, which is then read back.
    MainForm->Printer().setOutputFormat(QPrinter::PdfFormat);
    MainForm->Printer().setOutputFileName(pdf);
    TModalScript script({Options([](horvane::app::TPrintSelectionForm* form) {
                           form->SeparatePageCheckbox->setChecked(true);
                         }),
                         Destination(true), [](QWidget* modal) {
                           auto* dialog = qobject_cast<QPrintDialog*>(modal);
                           if (dialog == nullptr) return false;
                           horvane::testing::SaveScreenshot(dialog,
                                                            QStringLiteral("report-print-dialog"));
                           dialog->accept();
                           return true;
                         }});
    ToolButton("PrintButton")->click();
    QVERIFY(script.Finished());
    QCOMPARE(MainForm->Printer().docName(), QStringLiteral("Horvane Employee Time Listing"));
    QCOMPARE(MainForm->Printer().pageLayout().pageSize().id(), QPageSize::Letter);
    QCOMPARE(MainForm->Printer().pageLayout().orientation(), QPageLayout::Portrait);
    const QString text = PdfText(pdf);
    // Each employee on a page of its own.
    QCOMPARE(text.count(QChar(u'\f')), 2);
    const QString first = text.section(QChar(u'\f'), 0, 0);
    const QString second = text.section(QChar(u'\f'), 1, 1);
    QVERIFY(first.contains(QStringLiteral("ANN")) && !first.contains(QStringLiteral("BOB")));
    QVERIFY(second.contains(QStringLiteral("BOB")) && !second.contains(QStringLiteral("ANN")));
    // The report total is printed once, after the last employee, so it lands on the second page.
    QVERIFY(second.contains(QStringLiteral("Report Total")));
  }
};

HORVANE_GUI_TEST_MAIN(ReportTest)
#include "ReportTest.moc"
