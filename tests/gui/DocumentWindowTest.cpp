// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Documents in the window: saving and opening through the real file
// dialogs, the "This file has changed" question, damaged documents, and a
// document named on the command line. What the window saved is read back
// by horvane-cli, the tool payroll scripts use.
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/PayDateEdit.h"
#include "app/QtPrompt.h"
#include "settings/UserSettings.h"

using horvane::TMsgResult;
using horvane::app::MainForm;
using horvane::testing::ChooseEmployee;
using horvane::testing::EnterLine;
using horvane::testing::kClock24;
using horvane::testing::TGuiFixture;
using horvane::testing::Find;
using horvane::testing::Action;

namespace {

const QString kLoadMessage = QStringLiteral(
    "Error while attempting to load data file. Data file is corrupt or not a Horvane data file.  "
    "File was not loaded.");

// Two cards and one calculator line: the work a round trip must keep.
void EnterPayPeriod() {
  Find<QDateEdit>("PayDateEdit")->setDate(QDate(2026, 12, 12));
  ChooseEmployee(QString::fromUtf8("zoë"));
  EnterLine("0800", "1200");
  EnterLine("1230", "1715");
  ChooseEmployee("adam");
  EnterLine("2200", "0600");
}

// Answers the file dialog the window is about to show by typing `path`
// into its file-name field (which has the focus) and pressing Enter.
void AnswerFileDialog(const QString& path, QString* title, bool* nameFieldFocused) {
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    *title = dialog->windowTitle();
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    // The field that has the focus whenever the dialog is active.
    *nameFieldFocused = dialog->focusWidget() == name;
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
  });
}

// After a dialog, offscreen, the main window waits to be active again
// before its shortcuts work.
void Reactivate() {
  MainForm->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(MainForm));
}

QJsonObject CliJson(const QStringList& arguments) {
  QProcess cli;
  cli.start(QStringLiteral(HORVANE_CLI), arguments);
  if (!cli.waitForFinished(60000) || cli.exitCode() != 0) {
    qWarning("horvane-cli %s: %s", qPrintable(arguments.join(u' ')),
             cli.readAllStandardError().constData());
    return {};
  }
  return QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A document made from CSV rows by horvane-cli import, on the 24-hour
// clock, as a payroll script would make it.
void ImportDocument(const QByteArray& csv, const QString& path) {
  const QString csvPath = path + QStringLiteral(".csv");
  WriteBytes(csvPath, csv);
  QProcess cli;
  cli.start(QStringLiteral(HORVANE_CLI), {"import", csvPath, "-o", path, "--clock", "24"});
  QVERIFY(cli.waitForFinished(60000));
  QCOMPARE(cli.exitCode(), 0);
}

}  // namespace

class DocumentWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void saveAndOpenThroughTheRealDialogs() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    horvane::app::TQtPrompt realDialogs;
    horvane::TPrompt* scripted = horvane::InstallPrompt(&realDialogs);
    const auto restore = qScopeGuard([&] { horvane::InstallPrompt(scripted); });
    EnterPayPeriod();
    QVERIFY(MainForm->Dm().Modified);

    const QString path = fixture.Root() + QStringLiteral("/pay.period.hvn");
    QString title;
    bool focused = false;
    AnswerFileDialog(path, &title, &focused);
    QTest::keyClick(MainForm, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(title, QStringLiteral("Save Horvane Data File"));
    QVERIFY(focused);
    QVERIFY(QFile::exists(path));
    QVERIFY(!MainForm->Dm().Modified);
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane - pay"));

    // What the window saved, as horvane-cli reads it.
    const QJsonObject info = CliJson({"info", path, "--json"});
    QCOMPARE(info["pay_period_ending"].toString(), QStringLiteral("2026-12-12"));
    QCOMPARE(info["line_count"].toInt(), 3);
    QCOMPARE(info["batch_total"].toString(), Find<QLineEdit>("BatchTotalEdit")->text());
    const QJsonArray employees = info["employees"].toArray();
    QCOMPARE(employees.size(), 2);
    QCOMPARE(employees[0].toObject()["employee"].toString(), QStringLiteral("ADAM"));
    QCOMPARE(employees[0].toObject()["total"].toString(), QStringLiteral("8:00"));
    QCOMPARE(employees[1].toObject()["employee"].toString(), QString::fromUtf8("ZOË"));
    QCOMPARE(employees[1].toObject()["total"].toString(), QStringLiteral("8:45"));
    const QJsonObject exported = CliJson({"export", path, "--format", "json"});
    const QJsonArray lines = exported["lines"].toArray();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[2].toObject()["start"].toString(), QStringLiteral("22:00"));
    QCOMPARE(lines[2].toObject()["stop"].toString(), QStringLiteral("06:00"));
    QCOMPARE(lines[2].toObject()["employee"].toString(), QStringLiteral("ADAM"));
    QCOMPARE(exported["settings"].toObject()["Clock24"].toBool(), true);
    QCOMPARE(exported["employees"].toArray().size(), 2);

    // New, keeping nothing (the question answered by script); then Open
    // brings it all back.
    horvane::InstallPrompt(scripted);
    Reactivate();
    fixture.prompt.boxAnswers = {TMsgResult::No};
    QTest::keyClick(MainForm, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown.back().text),
             QStringLiteral("Do you want to keep the current employee list?"));
    horvane::InstallPrompt(&realDialogs);
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->count(), 0);
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral(":00"));
    Find<QDateEdit>("PayDateEdit")->setDate(QDate(2026, 1, 1));

    AnswerFileDialog(path, &title, &focused);
    QTest::keyClick(MainForm, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane - pay"));
    QCOMPARE(Find<QDateEdit>("PayDateEdit")->date(), QDate(2026, 12, 12));
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->count(), 2);
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->itemText(1), QString::fromUtf8("ZOË"));
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral("16:45"));
    // Only the lines without an employee until one is chosen.
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 0);
    QCOMPARE(MainForm->focusWidget(), static_cast<QWidget*>(Find<QComboBox>("EmployeeIDCombo")));
    QVERIFY(!MainForm->Dm().Modified);
    Reactivate();
    ChooseEmployee("zoë");
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 2);
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("8:45"));
    // The document's folder is the data folder from now on.
    QCOMPARE(QString::fromStdString(horvane::DataFolder()), fixture.Root() + u'/');
  }

  void changedWorkIsNeverLostToACancelledSave() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("kim");
    EnterLine("0800", "0900");
    // Yes to saving, then the save dialog cancelled: New stops.
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    Action("NewMenu")->trigger();
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown.back().text),
             QStringLiteral("This file has changed.  Do you want to save your changes?"));
    QVERIFY(fixture.prompt.boxesShown.back().defaultButton == TMsgResult::Yes);
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 1);
    QVERIFY(MainForm->Dm().Modified);
    // The same on closing: the window stays open.
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    QVERIFY(!MainForm->close());
    QVERIFY(MainForm->isVisible());
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 1);
    // And on Open.
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    Action("OpenMenu")->trigger();
    QCOMPARE(fixture.prompt.dialogsShown.size(), size_t{3});
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 1);
    // No: the work goes, as asked.
    fixture.prompt.boxAnswers = {TMsgResult::No, TMsgResult::Yes};
    Action("NewMenu")->trigger();
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 0);
    QVERIFY(!MainForm->Dm().Modified);
  }

  void damagedDocumentChangesNothing() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    const QString damaged = fixture.Root() + QStringLiteral("/damaged.hvn");
    WriteBytes(damaged, QByteArray("not a table image at all"));
    // On the command line: the message, then an empty document.
    fixture.Start({damaged});
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{1});
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown[0].text), kLoadMessage);
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane"));
    // Through Open: the work in the window stays as it was.
    ChooseEmployee("lee");
    EnterLine("0800", "0930");
    fixture.prompt.boxAnswers = {TMsgResult::No};
    fixture.prompt.dialogAnswers = {{true, damaged.toStdString()}};
    Action("OpenMenu")->trigger();
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown.back().text), kLoadMessage);
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 1);
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("1:30"));
    QVERIFY(MainForm->Dm().Modified);
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane*"));
  }

  void importedDocumentShowsEachCard() {
    TGuiFixture fixture;
    const QString path = fixture.Root() + QStringLiteral("/imported.hvn");
    ImportDocument(
        "Employee ID,Start Time,Stop Time\nBOB,10:15,18:15\ncarla,10:45,18:45\n"
        "CARLA,06:00,07:30\n,09:00,09:10\n",
        path);
    fixture.Start({path});
    // The calculator line shows until an employee is chosen.
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 1);
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral("17:40"));
    ChooseEmployee("carla");
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 2);
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("9:30"));
  }

  void interleavedCardsShowTheirOwnLines() {
    // Two employees' lines alternate, so each card's lines lie apart in the
    // table: row r of ANN's card is record 2r + 1.
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    QByteArray csv = "Employee ID,Start Time,Stop Time\n";
    for (int i = 0; i < 300; ++i) {
      csv += (i % 2 == 0 ? "ANN," : "BEA,") + QByteArray::number(6 + i % 10) + ":00," +
             QByteArray::number(16 + i % 5) + ":30\n";
    }
    const QString path = fixture.Root() + QStringLiteral("/interleaved.hvn");
    ImportDocument(csv, path);
    fixture.Start({path});
    ChooseEmployee("ann");
    QAbstractItemModel* model = Find<QTableView>("TrxGrid")->model();
    QCOMPARE(model->rowCount(), 150);
    // Far rows first, then near ones, then far again: the remembered rows
    // must not lead anywhere else.
    for (const int row : {149, 70, 0, 1, 64, 65, 128, 3, 149}) {
      QCOMPARE(model->data(model->index(row, 0)).toString(), QString::number(2 * row + 1));
    }
    // Editing row 70 rewrites record 141, and no other.
    QTableView* grid = Find<QTableView>("TrxGrid");
    Reactivate();
    // The press of a real mouse gives the grid the focus first.
    grid->setFocus(Qt::MouseFocusReason);
    grid->scrollTo(model->index(70, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(model->index(70, 1)).center());
    QCOMPARE(MainForm->SelectedLineCount(), 1);
    Find<QLineEdit>("StartTimeEdit")->setFocus(Qt::MouseFocusReason);
    QCOMPARE(Find<QLineEdit>("StartTimeEdit")->text(), QStringLiteral("06:00"));
    Find<QLineEdit>("StartTimeEdit")->clear();
    QTest::keyClicks(Find<QLineEdit>("StartTimeEdit"), "0500");
    QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Return);
    QTest::keyClick(Find<QLineEdit>("StopTimeEdit"), Qt::Key_Return);
    QCOMPARE(model->data(model->index(70, 0)).toString(), QStringLiteral("141"));
    QCOMPARE(model->data(model->index(70, 1)).toString(), QStringLiteral("05:00"));
    QCOMPARE(model->data(model->index(69, 1)).toString(), QStringLiteral("14:00"));
    ChooseEmployee("bea");
    QCOMPARE(model->rowCount(), 150);
    QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("2"));
    QCOMPARE(model->data(model->index(70, 1)).toString(), QStringLiteral("07:00"));
  }

  void commandLineOpensTheFirstArgumentOnly() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    const QString path = fixture.Root() + QStringLiteral("/week.1.hvn");
    {
      fixture.Start();
      ChooseEmployee("max");
      EnterLine("0700", "1500");
      fixture.prompt.dialogAnswers = {{true, path.toStdString()}};
      Action("SaveMenu")->trigger();
      QVERIFY(QFile::exists(path));
      fixture.Stop();
    }
    // A first argument that names no file is ignored, with no message.
    fixture.Start({fixture.Root() + QStringLiteral("/missing.hvn"), path});
    QVERIFY(fixture.prompt.boxesShown.empty());
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane"));
    fixture.Stop();
    fixture.Start({path, QStringLiteral("ignored")});
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane - week"));
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral("8:00"));
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->itemText(0), QStringLiteral("MAX"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Find<QComboBox>("EmployeeIDCombo")));
    QCOMPARE(QString::fromStdString(horvane::DataFolder()), fixture.Root() + u'/');
  }
};

HORVANE_GUI_TEST_MAIN(DocumentWindowTest)
#include "DocumentWindowTest.moc"
