// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// File > Export: what the window writes from its unsaved work must be what
// horvane-cli export and horvane-cli report write from the same work once
// saved; a refused export shows why and leaves the work as it was.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/PayDateEdit.h"

using horvane::TFileDialogResult;
using horvane::app::MainForm;
using horvane::testing::ChooseEmployee;
using horvane::testing::EnterLine;
using horvane::testing::TGuiFixture;
using horvane::testing::Find;
using horvane::testing::Action;

namespace {

QByteArray Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    qWarning("%s %s: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
             process.readAllStandardError().constData());
    return {};
  }
  return process.readAllStandardOutput();
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report's text as pdftotext reads it, the minute of the run left out.
QString PdfText(const QString& pdf) {
  QString text = QString::fromUtf8(Run(QStringLiteral("pdftotext"), {"-layout", pdf, "-"}));
  static const QRegularExpression runTime(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
  return text.replace(runTime, QStringLiteral("<run>"));
}

// Two cards, one of them for an ID outside ASCII, and a shift across
// midnight.
void EnterWork() {
  Find<QDateEdit>("PayDateEdit")->setDate(QDate(2026, 12, 12));
  ChooseEmployee(QString::fromUtf8("zoë"));
  EnterLine("0800", "1200");
  EnterLine("1230", "1715");
  ChooseEmployee("adam");
  EnterLine("2200", "0600");
}

}  // namespace

class ExportTest : public QObject {
  Q_OBJECT

 private slots:
  void exportsAreTheToolsOwn() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(QStringLiteral("[Settings]\r\nClock24=1\r\n"));
    fixture.Start();
    EnterWork();
    QVERIFY(MainForm->Dm().Modified);

    // The three entries sit in the File menu, each with its own mnemonic.
    QMenu* file = MainForm->menuBar()->findChild<QMenu*>("File1");
    QVERIFY(file);
    QStringList texts;
    for (QAction* action : file->actions()) texts << action->text();
    QVERIFY(texts.contains("Export &CSV..."));
    QVERIFY(texts.contains("Export &JSON..."));
    QVERIFY(texts.contains("Export P&DF..."));

    const QString root = fixture.Root();
    const QString csv = root + "/window.csv", json = root + "/window.json",
                  pdf = root + "/window.pdf";
    fixture.prompt.dialogAnswers = {
        {true, csv.toStdString()}, {true, json.toStdString()}, {true, pdf.toStdString()}};
    Action("ExportCsvMenu")->trigger();
    Action("ExportJsonMenu")->trigger();
    Action("ExportPdfMenu")->trigger();
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{0});
    const std::vector<horvane::TFileDialog>& dialogs = fixture.prompt.dialogsShown;
    QCOMPARE(dialogs.size(), size_t{3});
    QCOMPARE(dialogs[0].title, std::string("Export CSV"));
    QCOMPARE(dialogs[1].defaultExtension, std::string("json"));
    QCOMPARE(dialogs[2].filter, std::string("PDF Files (*.pdf)|*.pdf"));
    for (const horvane::TFileDialog& dialog : dialogs) {
      QCOMPARE(dialog.initialFolder, MainForm->Session().State.DataFolder);
      QVERIFY(dialog.confirmOverwrite);
    }
    // Exporting is not saving.
    QVERIFY(MainForm->Dm().Modified);

    // The same work saved, then read by the tool.
    const QString document = root + "/pay.hvn";
    fixture.prompt.dialogAnswers = {{true, document.toStdString()}};
    Action("SaveMenu")->trigger();
    QVERIFY(!MainForm->Dm().Modified);
    const QString cli = QStringLiteral(HORVANE_CLI);
    const QByteArray toolCsv = Run(cli, {"export", document, "--format", "csv"});
    QVERIFY(toolCsv.contains(QString::fromUtf8("ZOË").toUtf8()));
    QCOMPARE(ReadBytes(csv), toolCsv);
    QCOMPARE(ReadBytes(json), Run(cli, {"export", document, "--format", "json"}));
    const QString toolPdf = root + "/tool.pdf";
    Run(cli, {"report", document, "-o", toolPdf});
    const QString windowText = PdfText(pdf);
    QVERIFY(windowText.contains(QString::fromUtf8("ZOË")));
    QVERIFY(windowText.contains("16:45"));
    QCOMPARE(windowText, PdfText(toolPdf));

    // The saved document itself is never an export's target, by any name.
    const QByteArray saved = ReadBytes(document);
    for (const QString& alias : {document, root + "/./pay.hvn"}) {
      fixture.prompt.dialogAnswers = {{true, alias.toStdString()}};
      Action("ExportCsvMenu")->trigger();
      QCOMPARE(fixture.prompt.boxesShown.back().text,
               alias.toStdString() + " is the open document.  Nothing was exported.");
      QCOMPARE(ReadBytes(document), saved);
    }

    // After a save the dialogs propose the document's name.
    fixture.prompt.dialogAnswers = {{false, {}}};
    Action("ExportCsvMenu")->trigger();
    QCOMPARE(fixture.prompt.dialogsShown.back().proposedName, std::string("pay.csv"));
  }

  void refusedExportShowsWhyAndChangesNothing() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(QStringLiteral("[Settings]\r\nClock24=1\r\n"));
    fixture.Start();
    EnterWork();
    const QString card = Find<QLineEdit>("CardTotalEdit")->text();
    const QString batch = Find<QLineEdit>("BatchTotalEdit")->text();
    const std::string target = (fixture.Root() + "/no such folder/lines.csv").toStdString();
    for (QAction* action :
         {Action("ExportCsvMenu"), Action("ExportJsonMenu"), Action("ExportPdfMenu")}) {
      fixture.prompt.dialogAnswers = {{true, target}};
      action->trigger();
      QCOMPARE(fixture.prompt.boxesShown.back().text,
               "Unable to write to " + target + ".  Nothing was exported.");
    }
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{3});
    // A cancelled dialog writes nothing and says nothing.
    fixture.prompt.dialogAnswers = {{false, target}};
    Action("ExportJsonMenu")->trigger();
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{3});
    QVERIFY(MainForm->Dm().Modified);
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), card);
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), batch);
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 1);
  }
};

HORVANE_GUI_TEST_MAIN(ExportTest)
#include "ExportTest.moc"
