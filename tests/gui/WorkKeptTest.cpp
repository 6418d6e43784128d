// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// No key press loses or falsifies an operator's work: Clear in calculator
// mode, the save question's Cancel, edit mode of the time edits, the
// settings in force after every route, New's file name, the field help,
// and a document opened from the command line. Every case is the operator's
// own keys and clicks on the real window.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/RefusedColours.h"
#include "app/PayDateEdit.h"
#include "app/QtPrompt.h"
#include "app/SettingsForm.h"
#include "app/TimeEditValidator.h"
#include "data/CardEntry.h"
#include "data/DocumentCommands.h"
#include "data/SettingsLines.h"
#include "recovery/RecoveryKeeper.h"
#include "settings/CurrentSettings.h"
#include "shell/HelpWindow.h"
#include "shell/HelpRouter.h"

using horvane::TMsgResult;
using horvane::app::MainForm;
using horvane::testing::InSettings;
using horvane::testing::SettingsDialog;
using horvane::testing::ChooseEmployee;
using horvane::testing::EnterLine;
using horvane::testing::Focused;
using horvane::testing::GridCell;
using horvane::testing::GridRows;
using horvane::testing::IsRed;
using horvane::testing::SaveScreenshot;
using horvane::testing::kClock24;
using horvane::testing::TGuiFixture;
using horvane::testing::Find;
using horvane::testing::Action;
using horvane::testing::ToolButton;
using horvane::testing::ChooseMenuEntry;

namespace {

QString LastQuestion(const TGuiFixture& fixture) {
  return fixture.prompt.boxesShown.empty()
             ? QString()
             : QString::fromStdString(fixture.prompt.boxesShown.back().text);
}

// The recovery documents of this run's home, after the window wrote what
// it holds now.
int RecoveryDocuments() {
  if (MainForm->Recovery) MainForm->Recovery->WriteNow();
  const QDir folder(QString::fromStdString(horvane::recovery::RecoveryFolder()));
  return static_cast<int>(folder.entryList({QStringLiteral("*.recovery")}, QDir::Files).size());
}

QRect RowRect(int row) {
  QTableView* grid = Find<QTableView>("TrxGrid");
  return grid->visualRect(grid->model()->index(row, 1));
}

// A double click as the operator's mouse makes it: the first click selects
// the row, the second opens it.
void DoubleClickRow(int row) {
  QWidget* viewport = Find<QTableView>("TrxGrid")->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, RowRect(row).center());
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, RowRect(row).center());
}

// A point of the grid's viewport below its last row, where a click
// selects nothing: read from the grid, whatever the fonts make of it.
QPoint BelowTheRows() {
  QTableView* grid = Find<QTableView>("TrxGrid");
  const int rows = grid->model()->rowCount();
  const int bottom = rows == 0 ? 0 : RowRect(rows - 1).bottom();
  const int y = (bottom + grid->viewport()->height()) / 2;
  if (y <= bottom) qFatal("the grid has no room below its rows");
  return QPoint(5, y);
}

// A document saved by the data module, with the settings file's `lines`
// and one calculator line: what another run (or horvane-cli) left.
void MakeDocument(const QString& path, std::vector<std::string> lines) {
  using namespace horvane;
  TDM dm;
  TDocumentState state;
  TMemorySettingsLines settings(std::move(lines));
  TCurrentSettings inForce;
  TDocumentContext context{dm, state, settings, inForce};
  dm.OpenTimeTables();
  TimeSettings clock24;
  clock24.Clock24 = true;
  PostTimeLine(dm, state, "06:00", "07:00", clock24, false);
  QVERIFY(SaveDocument(context, path.toStdString()));
  dm.CloseTimeTables();
}

// Runs `work` while the settings dialog is up, then makes sure it is gone.
template <typename Work>
void WithSettingsDialog(Work work) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    ran = true;
    QVERIFY(QTest::qWaitForWindowExposed(SettingsDialog()));
    work();
    if (QDialog* open = SettingsDialog(); open && open->isVisible()) open->done(QDialog::Rejected);
  });
  QTest::mouseClick(MainForm->findChild<QToolButton*>("SettingsButton"), Qt::LeftButton);
  QVERIFY(ran);
  // The operator's keys go to the main window again.
  MainForm->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(MainForm));
}

// The toolbar, the Settings menu's check marks, the entry masks and the
// settings in force tell one and the same state.
void CheckOneSettingsState(const char* where) {
  const horvane::TCurrentSettings& inForce = horvane::app::MainForm->Settings();
  QVERIFY2(ToolButton("Clock24Button")->isChecked() == inForce.Clock24, where);
  QVERIFY2(ToolButton("Clock12Button")->isChecked() == !inForce.Clock24, where);
  QVERIFY2(Action("Menu24HourClock")->isChecked() == inForce.Clock24, where);
  QVERIFY2(ToolButton("EntryUnitsMinsButton")->isChecked() == inForce.EntryUnits, where);
  QVERIFY2(Action("EntryUnitsMenu")->isChecked() == !inForce.EntryUnits, where);
  QVERIFY2(ToolButton("ResultUnitsMinsButton")->isChecked() == inForce.ResultUnits, where);
  QVERIFY2(Action("ResultUnitsMenu")->isChecked() == !inForce.ResultUnits, where);
  QVERIFY2(ToolButton("CalculatorModeButton")->isChecked() == inForce.CalculatorMode, where);
  QVERIFY2(Action("CalculatorModeMenu")->isChecked() == inForce.CalculatorMode, where);
  QVERIFY2(Find<QLabel>("RoundingIndicator")->isHidden() == (inForce.Rounding <= 0), where);
  const auto* validator =
      qobject_cast<const horvane::app::TTimeEditValidator*>(Find<QLineEdit>("StartTimeEdit")->validator());
  QVERIFY2(validator, where);
  QCOMPARE(validator->Picture().toStdString(),
           std::string(horvane::EntryMaskFor(inForce.EntryUnits, inForce.Clock24)));
}

}  // namespace

class WorkKeptTest : public QObject {
  Q_OBJECT

 private slots:
  void clearAsksBeforeItDiscardsCards() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("baker");
    EnterLine("0800", "1600");
    ChooseMenuEntry("CalculatorModeMenu");
    QVERIFY(Find<QPushButton>("ClearButton")->isVisible());
    QCOMPARE(RecoveryDocuments(), 1);

    // No (also Escape and the close button, below) keeps every line.
    fixture.prompt.boxAnswers = {TMsgResult::No};
    // The button's letter clicks it a moment later, as a click shows.
    QTest::keyClick(MainForm, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(LastQuestion(fixture),
             QStringLiteral("Clear discards the only line of this pay period, on an employee's "
                            "card.  Discard it?"));
    QVERIFY(fixture.prompt.boxesShown.back().defaultButton == TMsgResult::No);
    QCOMPARE(GridRows(), 1);
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("8:00"));
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral("8:00"));
    QVERIFY(MainForm->Dm().Modified);
    QCOMPARE(RecoveryDocuments(), 1);

    // Exit offers to save the cards, not to end a calculator session; its
    // Cancel keeps the program and the work.
    fixture.prompt.boxAnswers = {TMsgResult::Cancel};
    QVERIFY(!MainForm->close());
    QCOMPARE(LastQuestion(fixture), QString::fromUtf8(horvane::kSaveChangesQuestion.data()));
    QVERIFY(MainForm->isVisible());
    QCOMPARE(RecoveryDocuments(), 1);

    // Only the explicit Yes discards.
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    QTest::keyClick(MainForm, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(GridRows(), 0);
    QCOMPARE(horvane::CountLines(MainForm->Dm()).All, std::int64_t{0});
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral(":00"));

  }

  void escapeAnswersTheSafeButtonOfARealBox() {
    // The program's own prompt with real message boxes: Escape and the
    // close button answer Cancel where the box has it, No where it has not.
    TGuiFixture fixture;
    fixture.Start();
    horvane::app::TQtPrompt real;
    horvane::TPrompt* scripted = horvane::InstallPrompt(&real);
    const auto answerWith = [](int key) {
      QTimer::singleShot(0, [key] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (key == 0) {
          box->close();
        } else {
          QTest::keyClick(box, Qt::Key(key));
        }
      });
    };
    answerWith(Qt::Key_Escape);
    QVERIFY(horvane::AskYesNoCancel("Save?", TMsgResult::Yes) == TMsgResult::Cancel);
    answerWith(0);
    QVERIFY(horvane::AskYesNoCancel("Save?", TMsgResult::Yes) == TMsgResult::Cancel);
    answerWith(Qt::Key_Return);
    QVERIFY(horvane::AskYesNoCancel("Save?", TMsgResult::Yes) == TMsgResult::Yes);
    answerWith(Qt::Key_Escape);
    QVERIFY(!horvane::AskYesNo("End?", TMsgResult::No));
    answerWith(Qt::Key_Return);
    QVERIFY(!horvane::AskYesNo("End?", TMsgResult::No));
    horvane::InstallPrompt(scripted);
  }

  void cancelAtTheSaveQuestionStopsWhatAsked() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("ann");
    EnterLine("0800", "1200");
    QCOMPARE(RecoveryDocuments(), 1);
    for (const char* command : {"close", "New", "Open"}) {
      fixture.prompt.boxAnswers = {TMsgResult::Cancel};
      const size_t dialogs = fixture.prompt.dialogsShown.size();
      if (QByteArray(command) == "close") {
        QVERIFY(!MainForm->close());
      } else if (QByteArray(command) == "New") {
        QTest::keyClick(MainForm, Qt::Key_N, Qt::ControlModifier);
      } else {
        QTest::keyClick(MainForm, Qt::Key_O, Qt::ControlModifier);
      }
      QVERIFY2(fixture.prompt.boxesShown.back().buttons == horvane::TMsgButtons::YesNoCancel,
               command);
      QCOMPARE(fixture.prompt.dialogsShown.size(), dialogs);
      QVERIFY2(MainForm->isVisible(), command);
      QVERIFY2(MainForm->Dm().Modified, command);
      QCOMPARE(GridRows(), 1);
      QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral("4:00"));
      QCOMPARE(RecoveryDocuments(), 1);
    }
    // Only No discards, and the recovery document goes with the work.
    fixture.prompt.boxAnswers = {TMsgResult::No};
    QVERIFY(MainForm->close());
    QCOMPARE(RecoveryDocuments(), 0);
  }

  void noAtTheCalculatorQuestionKeepsTheProgram() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile("[Settings]\r\nClock24=1\r\nCalculatorMode=1\r\n");
    fixture.Start();
    Find<QLineEdit>("StartTimeEdit")->setFocus(Qt::OtherFocusReason);
    EnterLine("0800", "0930");
    fixture.prompt.boxAnswers = {TMsgResult::No};
    QVERIFY(!MainForm->close());
    QCOMPARE(LastQuestion(fixture), QStringLiteral("Do you want to end the program session?"));
    QVERIFY(fixture.prompt.boxesShown.back().defaultButton == TMsgResult::No);
    QVERIFY(MainForm->isVisible());
    QCOMPARE(RecoveryDocuments(), 1);
  }

  void whatTheEditsShowIsWhatIsPosted() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("baker");
    EnterLine("0800", "1600");
    EnterLine("1700", "1800");
    QLineEdit* start = Find<QLineEdit>("StartTimeEdit");
    QLineEdit* stop = Find<QLineEdit>("StopTimeEdit");

    // Double-click a line: edit mode shows it.
    DoubleClickRow(0);
    QTRY_COMPARE(Focused(), static_cast<QWidget*>(start));
    QCOMPARE(start->text(), QStringLiteral("08:00"));
    QCOMPARE(stop->text(), QStringLiteral("16:00"));
    QVERIFY(Find<QLineEdit>("ElapsedEdit")->isVisible());
    // An empty part of the grid, Escape, Alt+E and Escape: edit mode is
    // over and the edits say so.
    QTest::mouseClick(Find<QTableView>("TrxGrid")->viewport(), Qt::LeftButton, {}, BelowTheRows());
    QTest::keyClick(Find<QTableView>("TrxGrid"), Qt::Key_Escape);
    QVERIFY(start->text().isEmpty());
    QVERIFY(stop->text().isEmpty());
    QVERIFY(Find<QLineEdit>("ElapsedEdit")->isHidden());
    QTest::keyClick(MainForm, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(MainForm->menuBar(), Qt::Key_Escape);
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(Focused(), static_cast<QWidget*>(start));
    QTest::keyClicks(start, QStringLiteral("1100"));
    QCOMPARE(start->text(), QStringLiteral("1100"));
    QTest::keyClick(start, Qt::Key_Return);
    QTest::keyClicks(stop, QStringLiteral("1200"));
    QTest::keyClick(stop, Qt::Key_Return);
    QCOMPARE(GridRows(), 3);
    QCOMPARE(GridCell(0, 1), QStringLiteral("08:00"));
    QCOMPARE(GridCell(0, 2), QStringLiteral("16:00"));
    QCOMPARE(GridCell(2, 1), QStringLiteral("11:00"));
    QCOMPARE(GridCell(2, 3), QStringLiteral("1:00"));
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("10:00"));

    // Typing into a loaded time replaces it; a click at its end, too.
    DoubleClickRow(1);
    QTRY_COMPARE(start->text(), QStringLiteral("17:00"));
    QTest::keyClicks(start, QStringLiteral("1630"));
    QCOMPARE(start->text(), QStringLiteral("1630"));
    QTest::keyClick(start, Qt::Key_Return);
    QTest::mouseClick(stop, Qt::LeftButton, {}, QPoint(stop->width() - 4, stop->height() / 2));
    stop->end(false);
    QTest::keyClicks(stop, QStringLiteral("1900"));
    QCOMPARE(stop->text(), QStringLiteral("1900"));
    QTest::keyClick(stop, Qt::Key_Return);
    QCOMPARE(GridRows(), 3);
    QCOMPARE(GridCell(1, 1), QStringLiteral("16:30"));
    QCOMPARE(GridCell(1, 2), QStringLiteral("19:00"));
    QCOMPARE(GridCell(1, 3), QStringLiteral("2:30"));

    // Escape in either edit leaves edit mode without touching the line.
    for (QLineEdit* edit : {start, stop}) {
      DoubleClickRow(0);
      QTRY_COMPARE(start->text(), QStringLiteral("08:00"));
      if (edit == stop) QTest::keyClick(start, Qt::Key_Return);
      QTRY_COMPARE(Focused(), static_cast<QWidget*>(edit));
      QTest::keyClicks(edit, QStringLiteral("0"));
      QTest::keyClick(edit, Qt::Key_Escape);
      QVERIFY(start->text().isEmpty());
      QVERIFY(stop->text().isEmpty());
      QVERIFY(Find<QLineEdit>("ElapsedEdit")->isHidden());
      QVERIFY(!Action("EditMenu")->isEnabled());
      QCOMPARE(Focused(), static_cast<QWidget*>(start));
      QCOMPARE(GridCell(0, 1), QStringLiteral("08:00"));
      QCOMPARE(GridCell(0, 2), QStringLiteral("16:00"));
    }

    // Another line picked while one is loaded: the stop edit shows the line
    // it will rewrite, never the other's texts.
    DoubleClickRow(0);
    QTRY_COMPARE(start->text(), QStringLiteral("08:00"));
    QTest::mouseClick(Find<QTableView>("TrxGrid")->viewport(), Qt::LeftButton, {}, RowRect(2).center());
    QVERIFY(start->text().isEmpty());
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_COMPARE(Focused(), static_cast<QWidget*>(stop));
    QCOMPARE(start->text(), QStringLiteral("11:00"));
    QCOMPARE(stop->text(), QStringLiteral("12:00"));

    // Next leaves edit mode too, and posts nothing nobody typed.
    ToolButton("NextCardButton")->click();
    QVERIFY(start->text().isEmpty());
    QVERIFY(stop->text().isEmpty());
    QVERIFY(Find<QLineEdit>("ElapsedEdit")->isHidden());
    QCOMPARE(GridRows(), 0);
    QCOMPARE(horvane::CountLines(MainForm->Dm()).All, std::int64_t{3});
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral("11:30"));
  }

  void onlyTheCardOfTheSettingsInForceIsShown() {
    // Saved on the 12-hour clock, opened by a program whose settings file
    // says 24 hours.
    TGuiFixture fixture;
    const QString week = fixture.Root() + QStringLiteral("/week.hvn");
    MakeDocument(week, {"[Settings]", "Clock24=0"});
    fixture.WriteSettingsFile(kClock24);
    fixture.Start({week});
    CheckOneSettingsState("after the command-line open");
    QVERIFY(ToolButton("Clock12Button")->isChecked());

    // Settings, Escape, Yes: still one state.
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    WithSettingsDialog([] { QTest::keyClick(SettingsDialog(), Qt::Key_Escape); });
    QCOMPARE(LastQuestion(fixture), QStringLiteral("Cancel Changes -- Are You Sure?"));
    CheckOneSettingsState("after the dialog's Cancel");
    QVERIFY(ToolButton("Clock12Button")->isChecked());

    // Each toggle, the menu entries and OK.
    ChooseMenuEntry("Menu24HourClock");
    CheckOneSettingsState("after the menu's 24 Hour Clock");
    QTest::mouseClick(MainForm->findChild<QToolButton*>("EntryUnits100thsButton"), Qt::LeftButton);
    CheckOneSettingsState("after the 100ths button");
    ChooseMenuEntry("ResultUnitsMenu");
    CheckOneSettingsState("after the menu's result units");
    WithSettingsDialog([] {
      InSettings<QComboBox>("RoundingCombo")->setCurrentIndex(3);
      QTest::mouseClick(InSettings<QPushButton>("OKButton"), Qt::LeftButton);
    });
    CheckOneSettingsState("after the dialog's OK");
    QVERIFY(Find<QLabel>("RoundingIndicator")->isVisible());

    // New keeps the settings; Open brings the document's back.
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    QTest::keyClick(MainForm, Qt::Key_N, Qt::ControlModifier);
    CheckOneSettingsState("after New");
    fixture.prompt.dialogAnswers.push_back({true, week.toStdString()});
    QTest::keyClick(MainForm, Qt::Key_O, Qt::ControlModifier);
    CheckOneSettingsState("after Open");
    QVERIFY(ToolButton("Clock12Button")->isChecked());
    QVERIFY(ToolButton("EntryUnitsMinsButton")->isChecked());
  }

  void newLeavesNoNameToOverwrite() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    const QString week = fixture.Root() + QStringLiteral("/week49.hvn");
    MakeDocument(week, {"[Settings]", "Clock24=1"});
    fixture.Start({week});
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane - week49"));
    fixture.prompt.boxAnswers = {TMsgResult::Yes};  // keep the employee list
    QTest::keyClick(MainForm, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane"));
    ChooseEmployee("ann");
    EnterLine("0800", "1200");
    QTest::keyClick(MainForm, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(QString::fromStdString(fixture.prompt.dialogsShown.back().proposedName), QString());
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane*"));
    QVERIFY(MainForm->Dm().Modified);
  }

  void fieldHelpComesToTheFrontAndRedGoesWithTheCard() {
    TGuiFixture fixture;
    fixture.Start();
    ChooseEmployee("ann");
    QLineEdit* start = Find<QLineEdit>("StartTimeEdit");
    QTest::keyClicks(start, QStringLiteral("9999"));
    QTest::keyClick(start, Qt::Key_Return);
    QVERIFY(IsRed(start));
    QVERIFY(Find<QToolButton>("StartFieldHelpButton")->isVisible());
    QTest::mouseClick(Find<QToolButton>("StartFieldHelpButton"), Qt::LeftButton);
    QVERIFY(horvane::shell::HelpWindow());
    QTRY_VERIFY(horvane::shell::HelpWindow()->isActiveWindow());
    // Back in the main window, the operator is where the button was.
    QCOMPARE(MainForm->focusWidget(), static_cast<QWidget*>(start));
    delete horvane::shell::HelpWindow();
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));

    // Emptied, the edit is white again and its button gone.
    start->setFocus(Qt::OtherFocusReason);
    start->selectAll();
    QTest::keyClick(start, Qt::Key_Delete);
    QVERIFY(!IsRed(start));
    QVERIFY(Find<QToolButton>("StartFieldHelpButton")->isHidden());

    // A refused time goes with the card it was typed for.
    QTest::keyClicks(start, QStringLiteral("9999"));
    QTest::keyClick(start, Qt::Key_Return);
    QVERIFY(IsRed(start));
    ChooseEmployee("bob");
    QVERIFY(!IsRed(start));
    QVERIFY(Find<QToolButton>("StartFieldHelpButton")->isHidden());
    QVERIFY(start->text().isEmpty());
  }

  void aCommandLineDocumentComputesUnderItsOwnSettings() {
    TGuiFixture fixture;
    const QString r8 = fixture.Root() + QStringLiteral("/r8.hvn");
    MakeDocument(r8, {"[Settings]", "Clock24=1", "Rounding=8"});
    fixture.WriteSettingsFile(QStringLiteral("[Settings]\r\nClock24=0\r\nRounding=0\r\n"));
    fixture.Start({r8});
    QVERIFY(ToolButton("Clock24Button")->isChecked());
    QVERIFY(Find<QLabel>("RoundingIndicator")->isVisible());
    CheckOneSettingsState("after the command-line open");
    ChooseEmployee("ann");
    EnterLine("0807", "1153");
    QCOMPARE(GridCell(0, 1), QStringLiteral("08:07"));
    QCOMPARE(GridCell(0, 3), QStringLiteral("4:00"));
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("4:00"));
    SaveScreenshot(MainForm, QStringLiteral("command-line-document-rounded"));
  }
};

HORVANE_GUI_TEST_MAIN(WorkKeptTest)
#include "WorkKeptTest.moc"
