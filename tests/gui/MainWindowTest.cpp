// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window from start-up to close: what a first start shows, how a
// settings file steers it, the toggles and their file, calculator mode, and
// the general error display.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "GuiFixture.h"
#include "app/ErrorDisplay.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/PayDateEdit.h"
#include "app/SplashForm.h"
#include "app/TimeEditValidator.h"
#include "settings/CurrentSettings.h"
#include "time/EntryMask.h"

using horvane::app::MainForm;
using horvane::testing::SaveScreenshot;
using horvane::testing::TGuiFixture;
using horvane::testing::Find;
using horvane::testing::Action;
using horvane::testing::ChooseMenuEntry;

namespace {

// Looks the tool button up among the main form's children by object name. Qt's findChild gives
// null when no child has that name, and the callers use the result at once.
QToolButton* Button(const char* name) {
  return MainForm->findChild<QToolButton*>(name);
}

// The static_cast assumes the edit's validator is a TTimeEditValidator. Its picture is compared
// with the mask constants to tell which clock and unit mask the time edits carry.
QString Picture(QLineEdit* edit) {
  return static_cast<const horvane::app::TTimeEditValidator*>(edit->validator())->Picture();
}

// The placeholders are not filled in parameter order. arg fills %1 to %5 with entry, result, calc,
// clock24 and rounding, so clock24 lands on the fourth line. For example, SettingsText("1", "0",
// "0", "0", "5") gives EntryUnits=0, ResultUnits=0, CalculatorMode=0, Clock24=1 and Rounding=5, in
// CRLF lines.
QString SettingsText(const char* clock24, const char* entry, const char* result, const char* calc,
                     const char* rounding) {
  return QStringLiteral(
             "[Settings]\r\nEntryUnits=%1\r\nResultUnits=%2\r\nCalculatorMode=%3\r\n"
             "Clock24=%4\r\nRounding=%5\r\n")
      .arg(entry, result, calc, clock24, rounding);
}

// The keys of the file in the order they stand, with their values.
QStringList KeyLines(const QString& fileText) {
  // SkipEmptyParts drops the empty piece after the final CRLF. Once the section header is removed,
  // only key=value lines are left, so a nine-key file gives a list of nine.
  QStringList lines = fileText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  lines.removeAll(QStringLiteral("[Settings]"));
  return lines;
}

}  // namespace

// Each slot builds its own TGuiFixture and starts the window through it. The slots then check the
// widgets by object name, and the settings file through the fixture.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // First: the flag it sets lasts for the whole run.
  void splashShowsOnceWithItsTimer() {
    TGuiFixture fixture;
    bool seen = false;
    // The timer is armed before Start so that it fires while the splash is the active modal
    // widget. A failed QVERIFY inside the lambda only returns from the lambda, so seen stays
    // false, and the check after Start catches it.
    QTimer::singleShot(50, [&] {
      auto* splash = qobject_cast<horvane::app::TSplashForm*>(QApplication::activeModalWidget());
      QVERIFY(splash);
      seen = true;
      QCOMPARE(splash->size(), QSize(341, 148));
      QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
      QVERIFY(splash->Timer1.isActive());
      QCOMPARE(splash->Timer1.interval(), 3500);
      SaveScreenshot(splash, QStringLiteral("splash"));
      // Let the timer fire at once rather than wait for it.
      splash->Timer1.start(0);
    });
    fixture.Start({}, true);
    QVERIFY(seen);
    QVERIFY(horvane::app::TSplashForm::Shown());
  }
  void firstStartShowsDefaults() {
    TGuiFixture fixture;
    fixture.Start();
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane"));
    // The default pay date is the day before the current date.
    QCOMPARE(Find<QDateEdit>("PayDateEdit")->date(), QDate::currentDate().addDays(-1));
    QCOMPARE(Find<QDateEdit>("PayDateEdit")->displayFormat(), QStringLiteral("MM/dd/yyyy"));
    QVERIFY(Find<QLineEdit>("CardTotalEdit")->text().isEmpty());
    QVERIFY(Find<QLineEdit>("BatchTotalEdit")->text().isEmpty());
    QVERIFY(Button("Clock12Button")->isChecked());
    QVERIFY(Button("EntryUnitsMinsButton")->isChecked());
    QVERIFY(Button("ResultUnitsMinsButton")->isChecked());
    QVERIFY(!Button("CalculatorModeButton")->isChecked());
    // With no settings file, each of these four checkable menu entries starts unchecked. This
    // matches the 12-hour, minutes and card-mode buttons checked just above. QVERIFY2 names the
    // entry that fails.
    for (QAction* menu : {Action("EntryUnitsMenu"), Action("ResultUnitsMenu"),
                          Action("Menu24HourClock"), Action("CalculatorModeMenu")}) {
      QVERIFY2(!menu->isChecked(), qPrintable(menu->objectName()));
    }
    QVERIFY(Find<QLabel>("RoundingIndicator")->isHidden());
    QVERIFY(Find<QPushButton>("ClearButton")->isHidden());
    QVERIFY(Find<QLineEdit>("ElapsedEdit")->isHidden());
    QVERIFY(Find<QToolButton>("StartFieldHelpButton")->isHidden());
    QVERIFY(!Action("EditMenu")->isEnabled());
    QVERIFY(!Action("DeleteItem1")->isEnabled());
    // The start edit's mask follows the defaults: 12-hour clock with minutes as entry units.
    QCOMPARE(Picture(Find<QLineEdit>("StartTimeEdit")), QString::fromLatin1(horvane::kMinutes12Mask.data()));
    QVERIFY(horvane::app::MainForm->Settings().ToolTips);
    QVERIFY(horvane::app::ToolTipsEnabled());
    QCOMPARE(horvane::app::MainForm->Settings().Rounding, 0);
    // The focus starts where the tab order does.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Find<QDateEdit>("PayDateEdit")));
    // Reading never creates the file.
    QVERIFY(!QFile::exists(fixture.SettingsFile()));
    SaveScreenshot(MainForm, QStringLiteral("main-window-card-mode"));
  }

  void settingsFileSteersTheWindow() {
    TGuiFixture fixture;
    // In this file the value 0 for both unit keys selects hundredths and Clock24=1 selects the
    // 24-hour clock. Rounding=5 makes the rounding indicator visible.
    fixture.WriteSettingsFile(SettingsText("1", "0", "0", "0", "5"));
    fixture.Start();
    QVERIFY(Button("Clock24Button")->isChecked());
    QVERIFY(Button("EntryUnits100thsButton")->isChecked());
    QVERIFY(Button("ResultUnits100thsButton")->isChecked());
    QVERIFY(Action("Menu24HourClock")->isChecked());
    QVERIFY(Action("EntryUnitsMenu")->isChecked());
    QVERIFY(Action("ResultUnitsMenu")->isChecked());
    QCOMPARE(Picture(Find<QLineEdit>("StopTimeEdit")),
             QString::fromLatin1(horvane::kHundredths24Mask.data()));
    QVERIFY(Find<QLabel>("RoundingIndicator")->isVisible());
    QCOMPARE(horvane::app::MainForm->Settings().Rounding, 5);
  }

  // Qt runs the slot of the same name once per row added here. Each row gives a button to click
  // and the key line the file must hold afterwards.
  void eachToggleWritesAllNineKeysInOrder_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("changedLine");
    QTest::newRow("24-hour clock") << "Clock24Button" << "Clock24=1";
    QTest::newRow("entry hundredths") << "EntryUnits100thsButton" << "EntryUnits=0";
    QTest::newRow("result hundredths") << "ResultUnits100thsButton" << "ResultUnits=0";
    QTest::newRow("calculator mode") << "CalculatorModeButton" << "CalculatorMode=1";
    // A button already down changes nothing, yet the file is written.
    QTest::newRow("12-hour clock again") << "Clock12Button" << "Clock24=0";
  }

  // A fresh start writes no file, so the single click must write the whole file. That means all
  // nine keys in the fixed order below, not only the key that changed.
  void eachToggleWritesAllNineKeysInOrder() {
    QFETCH(QString, button);
    QFETCH(QString, changedLine);
    TGuiFixture fixture;
    fixture.Start();
    QTest::mouseClick(Button(qPrintable(button)), Qt::LeftButton);
    const QStringList lines = KeyLines(fixture.ReadSettingsFile());
    QCOMPARE(lines.size(), 9);
    const QStringList keys{"PrinterFont", "CaptionFont", "FieldFont",
                           "EntryUnits",  "ResultUnits", "CalculatorMode",
                           "Clock24",     "ToolTips",    "Rounding"};
    for (int i = 0; i < keys.size(); ++i) {
      // Only the key and its '=' are checked by position; the values are checked separately.
      QVERIFY2(lines[i].startsWith(keys[i] + u'='), qPrintable(lines[i]));
    }
    QVERIFY(lines.contains(changedLine));
    QCOMPARE(lines[0], QStringLiteral("PrinterFont=MS Sans Serif:-2147483640:-11:0:8: : "));
    // Rounding stays at its default of 0 whichever toggle was clicked.
    QCOMPARE(lines[8], QStringLiteral("Rounding=0"));
  }

  // Each menu entry flips its own check mark together with its tool-button pair. It also changes
  // the mask of the time edits, and it writes the settings file.
  void menuEntriesFlipTheirPairs() {
    TGuiFixture fixture;
    fixture.Start();
    ChooseMenuEntry("Menu24HourClock");
    QVERIFY(Button("Clock24Button")->isChecked());
    QVERIFY(Action("Menu24HourClock")->isChecked());
    QCOMPARE(Picture(Find<QLineEdit>("StartTimeEdit")), QString::fromLatin1(horvane::kMinutes24Mask.data()));
    ChooseMenuEntry("EntryUnitsMenu");
    // Hundredths entry with the 24-hour clock already chosen switches the mask to the 24-hour
    // hundredths one.
    QVERIFY(Button("EntryUnits100thsButton")->isChecked());
    QVERIFY(Action("EntryUnitsMenu")->isChecked());
    QCOMPARE(Picture(Find<QLineEdit>("StartTimeEdit")),
             QString::fromLatin1(horvane::kHundredths24Mask.data()));
    ChooseMenuEntry("ResultUnitsMenu");
    QVERIFY(Button("ResultUnits100thsButton")->isChecked());
    // The totals are shown again in the new units.
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral(".00"));
    // Choosing the entry again undoes it: back to minutes, with the check mark cleared.
    ChooseMenuEntry("ResultUnitsMenu");
    QVERIFY(Button("ResultUnitsMinsButton")->isChecked());
    QVERIFY(!Action("ResultUnitsMenu")->isChecked());
    // The same empty total reads with a colon in minutes, where hundredths showed a point.
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral(":00"));
    // The file holds the final state. ResultUnits was flipped twice, so it is back at 1, its
    // minutes value.
    const QStringList lines = KeyLines(fixture.ReadSettingsFile());
    QVERIFY(lines.contains("Clock24=1"));
    QVERIFY(lines.contains("EntryUnits=0"));
    QVERIFY(lines.contains("ResultUnits=1"));
  }

  void calculatorModeLayoutBothWays() {
    TGuiFixture fixture;
    fixture.Start();
    // An ID typed before the switch stays in the combo, only out of reach.
    Find<QComboBox>("EmployeeIDCombo")->setFocus();
    // The typed "ann" shows as "ANN" below, so the combo upper-cases what it takes.
    QTest::keyClicks(Find<QComboBox>("EmployeeIDCombo"), "ann");
    QTest::mouseClick(Button("CalculatorModeButton"), Qt::LeftButton);
    QVERIFY(!Find<QComboBox>("EmployeeIDCombo")->isEnabled());
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->currentText(), QStringLiteral("ANN"));
    QVERIFY(!Find<QLabel>("EmployeeIDCaption")->isEnabled());
    QVERIFY(Find<QPushButton>("ClearButton")->isVisible());
    // In calculator mode these tool buttons are disabled, while the menu entries for new, open and
    // save stay enabled.
    for (const char* name : {"NewButton", "OpenButton", "NextCardButton", "SaveButton"}) {
      QVERIFY2(!Button(name)->isEnabled(), name);
    }
    for (QAction* menu : {Action("NewMenu"), Action("OpenMenu"), Action("SaveMenu")}) {
      QVERIFY(menu->isEnabled());
    }
    QVERIFY(Action("CalculatorModeMenu")->isChecked());
    QVERIFY(KeyLines(fixture.ReadSettingsFile()).contains("CalculatorMode=1"));
    SaveScreenshot(MainForm, QStringLiteral("main-window-calculator-mode"));

    // Leaving calculator mode through the menu reverses each change the button made. It also
    // writes CalculatorMode=0.
    ChooseMenuEntry("CalculatorModeMenu");
    QVERIFY(!Button("CalculatorModeButton")->isChecked());
    QVERIFY(!Action("CalculatorModeMenu")->isChecked());
    QVERIFY(Find<QComboBox>("EmployeeIDCombo")->isEnabled());
    QVERIFY(Find<QLabel>("EmployeeIDCaption")->isEnabled());
    QVERIFY(Find<QPushButton>("ClearButton")->isHidden());
    for (const char* name : {"NewButton", "OpenButton", "NextCardButton", "SaveButton"}) {
      QVERIFY2(Button(name)->isEnabled(), name);
    }
    QVERIFY(KeyLines(fixture.ReadSettingsFile()).contains("CalculatorMode=0"));
  }

  void calculatorModeFromTheFileAndItsCloseQuestion() {
    TGuiFixture fixture;
    // With the placeholder order of SettingsText, this gives Clock24=0, EntryUnits=1,
    // ResultUnits=1, CalculatorMode=1 and Rounding=0, so the window opens in calculator mode.
    fixture.WriteSettingsFile(SettingsText("0", "1", "1", "1", "0"));
    fixture.Start();
    QVERIFY(Button("CalculatorModeButton")->isChecked());
    QVERIFY(Find<QPushButton>("ClearButton")->isVisible());
    // Changed data in calculator mode: the window asks before it closes.
    MainForm->Dm().Modified = true;
    // The scripted answer No makes the form ignore the close. close() then returns false and the
    // window stays visible, with exactly one box recorded.
    fixture.prompt.boxAnswers = {horvane::TMsgResult::No};
    QVERIFY(!MainForm->close());
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{1});
    const horvane::TMessageBox& box = fixture.prompt.boxesShown.front();
    QCOMPARE(QString::fromStdString(box.text), QStringLiteral("Do you want to end the program session?"));
    QCOMPARE(QString::fromStdString(box.caption), QStringLiteral("Confirm Action"));
    QVERIFY(box.defaultButton == horvane::TMsgResult::No);
    QVERIFY(box.icon == horvane::TMsgIcon::Stop);
    QVERIFY(MainForm->isVisible());
  }

  void unchangedTableClosesWithoutQuestion() {
    TGuiFixture fixture;
    fixture.Start();
    // Nothing marked the data modified, so Exit closes the form without any box.
    QTest::mouseClick(Button("ExitButton"), Qt::LeftButton);
    QVERIFY(!MainForm->isVisible());
    QVERIFY(fixture.prompt.boxesShown.empty());
  }

  void statusBarShowsTheLongHint() {
    TGuiFixture fixture;
    fixture.Start();
    QToolButton* next = Button("NextCardButton");
    // The tool tip holds the short hint. The longer status text reaches the status bar only on
    // hover, so QTRY_COMPARE polls until it arrives.
    QCOMPARE(next->toolTip(), QStringLiteral("Next Employee"));
    QTest::mouseMove(next);
    QTRY_COMPARE(MainForm->statusBar()->currentMessage(),
                 QStringLiteral("Click Next to move to the next employee."));
    QCOMPARE(Find<QDateEdit>("PayDateEdit")->statusTip(),
             QStringLiteral("Enter the date on which the pay period ends."));
  }

  void tabOrderAndAccessibleNames() {
    TGuiFixture fixture;
    fixture.Start();
    // Calculator mode disables the employee combo and shows the Clear button. That is why Clear,
    // and not the combo, follows the two time edits in the expected chain.
    QTest::mouseClick(Button("CalculatorModeButton"), Qt::LeftButton);
    // The chain Tab walks, less what Tab passes by (read-only boxes, the
    // grid, hidden and disabled controls).
    QList<QWidget*> chain;
    // The walk follows nextInFocusChain from the date edit until it comes back round. The cap of
    // 20 entries ends the loop if the chain never returns. Widgets with a focus proxy and widgets
    // of other windows are left out, so no control is counted twice.
    QWidget* at = Find<QDateEdit>("PayDateEdit");
    do {
      if ((at->focusPolicy() & Qt::TabFocus) && at->isVisible() && at->isEnabled() &&
          !at->focusProxy() && at->window() == MainForm)
        chain << at;
      at = at->nextInFocusChain();
    } while (at != Find<QDateEdit>("PayDateEdit") && chain.size() < 20);
    const QList<QWidget*> expected{Find<QDateEdit>("PayDateEdit"), Find<QLineEdit>("StartTimeEdit"),
                                   Find<QLineEdit>("StopTimeEdit"), Find<QPushButton>("ClearButton")};
    QCOMPARE(chain, expected);
    // Tab leaves the date edit at once instead of walking its sections.
    Find<QDateEdit>("PayDateEdit")->setFocus();
    QTest::keyClick(Find<QDateEdit>("PayDateEdit"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Find<QLineEdit>("StartTimeEdit")));
    QCOMPARE(Find<QLineEdit>("StartTimeEdit")->accessibleName(), QStringLiteral("Start Time:"));
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->accessibleName(), QStringLiteral("Employee ID:"));
  }

  void employeeComboTakesUpperCaseAndAtMost25Characters() {
    TGuiFixture fixture;
    fixture.Start();
    QComboBox* combo = Find<QComboBox>("EmployeeIDCombo");
    combo->setFocus();
    // The accented letter comes out upper-cased too, so the upper-casing is not limited to ASCII.
    horvane::testing::TypeText(combo, QString::fromUtf8("josé"));
    QCOMPARE(combo->currentText(), QString::fromUtf8("JOSÉ"));
    combo->clearEditText();
    // A character documents cannot hold is refused as it is typed.
    horvane::testing::TypeText(combo, QString::fromUtf8("A✓B"));
    QCOMPARE(combo->currentText(), QStringLiteral("AB"));
    combo->clearEditText();
    // Thirty characters are typed, and only the first 25 are kept, upper-cased.
    QTest::keyClicks(combo, QString(30, u'x'));
    QCOMPARE(combo->currentText(), QString(25, u'X'));
  }

  void twoDigitYearsReadFrom1950() {
    TGuiFixture fixture;
    fixture.Start();
    // These three values place the split between 49 and 50: 0 and 49 read as 2000s years, 50 as a
    // 1900s year.
    QCOMPARE(horvane::app::TPayDateEdit::ExpandYear(49), 2049);
    QCOMPARE(horvane::app::TPayDateEdit::ExpandYear(50), 1950);
    QCOMPARE(horvane::app::TPayDateEdit::ExpandYear(0), 2000);
  }

  void keyboardReachesTheDialogs() {
    TGuiFixture fixture;
    fixture.Start();
    // Printer Setup (Ctrl+U) shows the page setup dialog.
    QString seen;
    // The zero-delay timer runs once the dialog's modal loop turns. It records what is up and
    // closes it, so the key click can return.
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      QVERIFY(dialog);
      seen = QString::fromLatin1(dialog->metaObject()->className());
      dialog->close();
    });
    QTest::keyClick(MainForm, Qt::Key_U, Qt::ControlModifier);
    // Qt's page setup dialog is told apart by its class name; the settings dialog below by its
    // object name.
    QCOMPARE(seen, QStringLiteral("QPageSetupDialog"));
    // The toolbar's Settings answers Alt+T.
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      QVERIFY(dialog);
      seen = dialog->objectName();
      dialog->close();
    });
    QTest::keyClick(MainForm, Qt::Key_T, Qt::AltModifier);
    QCOMPARE(seen, QStringLiteral("SettingsForm"));
  }

  void escapingErrorIsShownAndTheProgramGoesOn() {
    TGuiFixture fixture;
    fixture.Start();
    // RunHandler returns false when the handler throws. The exception's message is shown as it
    // stands, in a box captioned with the program name.
    QVERIFY(!horvane::app::RunHandler([] { throw std::runtime_error("'1Q:44' is not a valid time"); }));
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{1});
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown[0].text),
             QStringLiteral("'1Q:44' is not a valid time"));
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown[0].caption), QStringLiteral("Horvane"));
    // The silent abort shows nothing.
    QVERIFY(!horvane::app::RunHandler([] { horvane::app::Abort(); }));
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{1});
  }

  void failedSettingsWriteIsSaidOnceAndTheToggleStillWorks() {
    TGuiFixture fixture;
    fixture.Start();
    // A folder where the settings file should be: it cannot be replaced.
    QDir().mkpath(fixture.SettingsFile());
    QTest::mouseClick(Button("Clock24Button"), Qt::LeftButton);
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{1});
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown[0].text),
             QStringLiteral("Unable to write to ") + fixture.SettingsFile() +
                 QStringLiteral(".  The settings stay in force until the program ends, but are "
                                "not kept."));
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown[0].caption),
             QStringLiteral("System Message"));
    // Though the write failed, the new setting is in force in memory.
    QVERIFY(horvane::app::MainForm->Settings().Clock24);
    // Said once: the next toggle just works.
    QTest::mouseClick(Button("Clock12Button"), Qt::LeftButton);
    // The second toggle fails to write as well, yet no second box appears. The message is given
    // only once per run.
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{1});
    QVERIFY(!horvane::app::MainForm->Settings().Clock24);
    // The path is still a directory, so the failed writes did not remove it.
    QVERIFY(QFileInfo(fixture.SettingsFile()).isDir());
  }

};

HORVANE_GUI_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
