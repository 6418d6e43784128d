// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The recovery document in the window: work a killed program left behind is
// offered at the next start (Yes shows it as unsaved work, No keeps it
// aside as a document), the window keeps its own recovery document while
// lines are keyed in, and a normal end leaves nothing behind.
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <cmath>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/PayDateEdit.h"
#include "data/CardEntry.h"
#include "recovery/RecoveryKeeper.h"
#include "settings/CurrentSettings.h"

using horvane::TMsgResult;
using horvane::app::MainForm;
using horvane::testing::TGuiFixture;
using horvane::testing::Find;
using horvane::testing::Action;

namespace {

constexpr std::int64_t kLeftoverMs = (3 * 60 + 5 * 60 + 30 + 45) * 60000;

QString StateFolder() {
  return QString::fromStdString(horvane::recovery::RecoveryFolder());
}

QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// What a program killed after keying in two calculator lines and a card
// leaves behind: written through the real keeper, whose slot then goes
// without a normal end (as the lock does when a process dies).
void LeaveWorkBehind() {
  using namespace horvane;
  TDM dm;
  TDocumentState state;
  TMemorySettingsLines settings({"[Settings]", "Clock24=1"});
  TCurrentSettings inForce;
  TDocumentContext context{dm, state, settings, inForce};
  dm.CurrentEmployee = [&state] { return state.CurrentEmployee; };
  dm.OpenTimeTables();
  TimeSettings clock24;
  clock24.Clock24 = true;
  PostTimeLine(dm, state, "08:00", "11:00", clock24, false);
  PostTimeLine(dm, state, "12:00", "17:30", clock24, false);
  state.AddEmployee("ANN");
  state.CurrentEmployee = "ANN";
  PostTimeLine(dm, state, "09:00", "09:45", clock24, false);
  state.PayDate = std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::November,
                                              std::chrono::day{20}};
  state.DocumentPath = "/srv/pay/week 47.hvn";
  {
    recovery::TRecoveryKeeper keeper(context, recovery::RecoveryFolder());
    keeper.WriteNow();
    QCOMPARE(keeper.Writer().LastOutcome(), std::optional<bool>(true));
  }
  dm.CloseTimeTables();
}

}  // namespace

class RecoveryWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void YesAtTheNextStartShowsTheWorkAsUnsaved() {
    TGuiFixture fixture;
    LeaveWorkBehind();
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    fixture.Start();

    QCOMPARE(fixture.prompt.boxesShown.size(), std::size_t{1});
    const QString question = QString::fromStdString(fixture.prompt.boxesShown[0].text);
    QVERIFY2(
        question.startsWith("Unsaved work from ") && question.endsWith(" was found. Restore it?"),
        qPrintable(question));
    QVERIFY(MainForm->Dm().Modified);
    // Restored work is unsaved work, and the caption says so.
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane - week 47*"));
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 2);  // the lines without an employee
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->count(), 1);
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->itemText(0), QStringLiteral("ANN"));
    QCOMPARE(Find<QDateEdit>("PayDateEdit")->date(), QDate(2026, 11, 20));
    QCOMPARE(std::llround(MainForm->Session().State.BatchTotal * 86400000.0), kLeftoverMs);
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral("9:15"));
    QVERIFY2(horvane::app::MainForm->Settings().Clock24, "the document's settings are in force");
    QVERIFY(Action("Menu24HourClock")->isChecked());
    horvane::testing::SaveScreenshot(MainForm, "recovery-restored");

    // The restored work is this run's own recovery document now, and a
    // normal end (No to saving) removes it.
    QCOMPARE(FilesIn(StateFolder()).filter(".recovery").size(), 1);
    fixture.prompt.boxAnswers = {TMsgResult::No};
    QVERIFY(MainForm->close());
    QCOMPARE(FilesIn(StateFolder()), QStringList());
  }

  void NoKeepsTheWorkAsideAndStartsEmpty() {
    TGuiFixture fixture;
    LeaveWorkBehind();
    fixture.prompt.boxAnswers = {TMsgResult::No};
    fixture.Start();

    // The question, then where the work was kept.
    QCOMPARE(fixture.prompt.boxesShown.size(), std::size_t{2});
    QVERIFY(fixture.prompt.boxesShown[0].icon == horvane::TMsgIcon::Question);
    QVERIFY(!MainForm->Dm().Modified);
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 0);
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane"));
    const QStringList kept = FilesIn(StateFolder()).filter(".hvn");
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept[0].startsWith("week 47 (unsaved "), qPrintable(kept[0]));
    const QString told = QString::fromStdString(fixture.prompt.boxesShown[1].text);
    QVERIFY2(told.contains(QDir(StateFolder()).filePath(kept[0])), qPrintable(told));
    QVERIFY(!FilesIn(StateFolder()).join(' ').contains(".recovery"));
  }

  void KeyedInWorkIsKeptUntilANormalEnd() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile("[Settings]\r\nClock24=1\r\n");
    fixture.Start();
    QVERIFY(fixture.prompt.boxesShown.empty());
    Find<QComboBox>("EmployeeIDCombo")->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(Find<QComboBox>("EmployeeIDCombo"), "ann");
    QTest::keyClick(Find<QComboBox>("EmployeeIDCombo"), Qt::Key_Tab);
    QTest::keyClicks(Find<QLineEdit>("StartTimeEdit"), "0800");
    QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Return);
    QTest::keyClicks(Find<QLineEdit>("StopTimeEdit"), "1200");
    QTest::keyClick(Find<QLineEdit>("StopTimeEdit"), Qt::Key_Return);
    QVERIFY(MainForm->Dm().Modified);
    // The window's own timer writes it, about a quarter of a second later.
    QTRY_COMPARE_WITH_TIMEOUT(FilesIn(StateFolder()).filter(".recovery").size(), 1, 5000);

    fixture.prompt.boxAnswers = {TMsgResult::No};  // "Do you want to save your changes?"
    QVERIFY(MainForm->close());
    QCOMPARE(FilesIn(StateFolder()), QStringList());
  }
};

HORVANE_GUI_TEST_MAIN(RecoveryWindowTest)
#include "RecoveryWindowTest.moc"
