// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The operator's working day through real keys and clicks: entering lines
// card after card, fixing and deleting lines in the grid, Next and Clear.
// Every total the window shows is checked against the data module's sums.
#include <QDateEdit>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "GuiFixture.h"
#include "app/GridFooter.h"
#include "app/GridLayout.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/RefusedColours.h"
#include "app/PayDateEdit.h"
#include "app/TrxGridModel.h"
#include "data/DM.h"
#include "settings/UserSettings.h"
#include "time/DurationFormat.h"

using horvane::TMsgResult;
using horvane::app::MainForm;
using horvane::testing::Focused;
using horvane::testing::GridCell;
using horvane::testing::GridRows;
using horvane::testing::IsRed;
using horvane::testing::SaveScreenshot;
using horvane::testing::kClock24;
using horvane::testing::TGuiFixture;
using horvane::testing::Find;
using horvane::testing::Action;

namespace {

// Each character goes through QTest::keyClicks as a key press, so the widget's own key handling
// runs as it does for an operator, which setText would skip.
void Type(QWidget* widget, const QString& text) {
  QTest::keyClicks(widget, text);
}

// Chooses the employee of the card: types the ID into the combo and tabs
// on to the start edit, which leaves the parameter panel.
void ChooseEmployee(const QString& id) {
  // TabFocusReason matches arriving by the keyboard, and clearEditText keeps an earlier ID from
  // prefixing the new one. The ID is taken on the Tab out: the test below sees "ann" stored as ANN
  // only after Tab.
  QComboBox* combo = Find<QComboBox>("EmployeeIDCombo");
  combo->setFocus(Qt::TabFocusReason);
  combo->clearEditText();
  Type(combo, id);
  QTest::keyClick(combo, Qt::Key_Tab);
}

// One line by the keyboard: start, Enter, stop, Enter.
void EnterLine(const QString& start, const QString& stop) {
  QLineEdit* startEdit = Find<QLineEdit>("StartTimeEdit");
  // After a posted line the window already puts the focus on the start edit, so the focus is set
  // only when it is elsewhere.
  if (Focused() != startEdit) startEdit->setFocus(Qt::MouseFocusReason);
  Type(startEdit, start);
  QTest::keyClick(startEdit, Qt::Key_Return);
  // Return in the start edit moves on to the stop edit, and Return there posts the line; both are
  // sent to the widget directly, without waiting for the focus to move.
  Type(Find<QLineEdit>("StopTimeEdit"), stop);
  QTest::keyClick(Find<QLineEdit>("StopTimeEdit"), Qt::Key_Return);
}

// The expected text comes from the same FormatDuration the window uses, so a day fraction of
// 8.5/24 gives the "8:30" the edits show.
QString Minutes(double dayFraction) {
  return QString::fromStdString(horvane::FormatDuration(dayFraction, false));
}

// The window's totals are the data module's sums, to the display.
void CheckTotalsAgainstTables(const QString& employee) {
  // The card sum uses the employee's filter and the batch sum covers every line. The edits and the
  // footer's elapsed cell are compared as text, and the session's totals as doubles within 1e-9,
  // because summed fractions need not match exactly.
  const double card = MainForm->Dm().SumElapsed(horvane::EmployeeFilterText(employee.toStdString()));
  const double batch = MainForm->Dm().SumAllElapsed();
  QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), Minutes(card));
  QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), Minutes(batch));
  QCOMPARE(Find<horvane::app::TGridFooter>("TrxGridFooter")->CellText(horvane::app::TTrxGridModel::kElapsedColumn),
           Minutes(card));
  QVERIFY(std::abs(MainForm->Session().State.CardTotal - card) < 1e-9);
  QVERIFY(std::abs(MainForm->Session().State.BatchTotal - batch) < 1e-9);
}

// Clicks the centre of column 1 in the given row on the viewport; the Ctrl modifier adds a row to
// the selection or takes it out. The row must be on screen, or visualRect is empty.
void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTableView* grid = Find<QTableView>("TrxGrid");
  const QRect cell = grid->visualRect(grid->model()->index(row, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

}  // namespace

class TimeEntryTest : public QObject {
  Q_OBJECT

 private slots:
  // The focus starts on the pay date. The typed "ann" becomes ANN, and the combo then lists it
  // once.
  void keyboardAloneEntersACard() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    // From the date, Tab reaches the employee combo.
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QDateEdit>("PayDateEdit")));
    QTest::keyClick(Find<QDateEdit>("PayDateEdit"), Qt::Key_Tab);
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QComboBox>("EmployeeIDCombo")));
    Type(Find<QComboBox>("EmployeeIDCombo"), "ann");
    QTest::keyClick(Find<QComboBox>("EmployeeIDCombo"), Qt::Key_Tab);
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QLineEdit>("StartTimeEdit")));
    QCOMPARE(QString::fromStdString(MainForm->Session().State.CurrentEmployee), QStringLiteral("ANN"));
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->count(), 1);

    // After a post, both time edits are empty and the focus is back on the start edit, ready for
    // the next line.
    EnterLine("0800", "1630");
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QLineEdit>("StartTimeEdit")));
    QVERIFY(Find<QLineEdit>("StartTimeEdit")->text().isEmpty());
    QVERIFY(Find<QLineEdit>("StopTimeEdit")->text().isEmpty());
    QCOMPARE(GridRows(), 1);
    QCOMPARE(GridCell(0, 1), QStringLiteral("08:00"));
    QCOMPARE(GridCell(0, 2), QStringLiteral("16:30"));
    QCOMPARE(GridCell(0, 3), QStringLiteral("8:30"));
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("8:30"));
    // Tab posts as Enter does.
    Type(Find<QLineEdit>("StartTimeEdit"), "2200");
    QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Tab);
    Type(Find<QLineEdit>("StopTimeEdit"), "0615");
    QTest::keyClick(Find<QLineEdit>("StopTimeEdit"), Qt::Key_Tab);
    QCOMPARE(GridRows(), 2);
    QCOMPARE(GridCell(1, 3), QStringLiteral("8:15"));
    // So does a click elsewhere.
    Type(Find<QLineEdit>("StartTimeEdit"), "0900");
    QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Return);
    Type(Find<QLineEdit>("StopTimeEdit"), "0930");
    // Below the rows, wherever the machine's fonts put them.
    const QRect lastRow = Find<QTableView>("TrxGrid")->visualRect(Find<QTableView>("TrxGrid")->model()->index(1, 1));
    const QPoint belowTheRows(5, (lastRow.bottom() + Find<QTableView>("TrxGrid")->viewport()->height()) / 2);
    QVERIFY(belowTheRows.y() > lastRow.bottom());
    QTest::mouseClick(Find<QTableView>("TrxGrid")->viewport(), Qt::LeftButton, {}, belowTheRows);
    QCOMPARE(GridRows(), 3);
    // 8:30 + 8:15 + 0:30 = 17:15, so the third line, 09:00 to 09:30, was posted by the click.
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("17:15"));
    QVERIFY(MainForm->Dm().Modified);
    CheckTotalsAgainstTables("ANN");
    SaveScreenshot(MainForm, QStringLiteral("main-window-card"));
  }

  // No settings file is written, so the 12-hour clock is in force; 1300 is refused there and stays
  // in the red stop edit with its help button shown.
  void refusedTimesKeepTheFocusAndPostNothing() {
    TGuiFixture fixture;
    fixture.Start();
    ChooseEmployee("bo");
    // An hour the 12-hour clock does not know: red, help shown, nothing posted.
    Type(Find<QLineEdit>("StartTimeEdit"), "0800");
    QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Return);
    Type(Find<QLineEdit>("StopTimeEdit"), "1300");
    QTest::keyClick(Find<QLineEdit>("StopTimeEdit"), Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QLineEdit>("StopTimeEdit")));
    QVERIFY(IsRed(Find<QLineEdit>("StopTimeEdit")));
    QVERIFY(Find<QToolButton>("StopFieldHelpButton")->isVisible());
    QCOMPARE(Find<QLineEdit>("StopTimeEdit")->text(), QStringLiteral("1300"));
    QCOMPARE(GridRows(), 0);
    // An empty stop is refused on the 12-hour clock too.
    Find<QLineEdit>("StopTimeEdit")->clear();
    QTest::keyClick(Find<QLineEdit>("StopTimeEdit"), Qt::Key_Tab);
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QLineEdit>("StopTimeEdit")));
    QCOMPARE(GridRows(), 0);
    // Help returns the focus to its edit; a valid time clears the red.
    QTest::mouseClick(Find<QToolButton>("StopFieldHelpButton"), Qt::LeftButton);
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QLineEdit>("StopTimeEdit")));
    // The edit was cleared above, so it holds just "0430PM"; 08:00 to 4:30 PM is 8:30, and the
    // grid writes the hour with a leading zero.
    Type(Find<QLineEdit>("StopTimeEdit"), "0430PM");
    QTest::keyClick(Find<QLineEdit>("StopTimeEdit"), Qt::Key_Return);
    QCOMPARE(GridRows(), 1);
    QVERIFY(!IsRed(Find<QLineEdit>("StopTimeEdit")));
    QVERIFY(Find<QToolButton>("StopFieldHelpButton")->isHidden());
    QCOMPARE(GridCell(0, 2), QStringLiteral("04:30PM"));
    QCOMPARE(GridCell(0, 3), QStringLiteral("8:30"));
    // A bad start is caught on the way to the stop edit.
    Type(Find<QLineEdit>("StartTimeEdit"), "9999");
    QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QLineEdit>("StartTimeEdit")));
    QVERIFY(IsRed(Find<QLineEdit>("StartTimeEdit")));
    QVERIFY(Find<QToolButton>("StartFieldHelpButton")->isVisible());
  }

  // On the 24-hour clock an empty stop is taken as 00:00, so 20:00 to midnight is 4:00.
  void emptyStopOn24HourClockPostsMidnight() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("cy");
    Type(Find<QLineEdit>("StartTimeEdit"), "2000");
    QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Return);
    QTest::keyClick(Find<QLineEdit>("StopTimeEdit"), Qt::Key_Tab);
    QCOMPARE(GridRows(), 1);
    QCOMPARE(GridCell(0, 2), QStringLiteral("00:00"));
    QCOMPARE(GridCell(0, 3), QStringLiteral("4:00"));
  }

  void editingALineMovesTheTotalsByTheDifference() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("dee");
    EnterLine("0800", "1200");
    EnterLine("1300", "1700");
    // The record number is kept so that the check below proves the line was changed in place, not
    // deleted and added again.
    const QString recordNumber = GridCell(0, 0);
    ClickRow(0);
    QVERIFY(Action("EditMenu")->isEnabled());
    // Focusing the start edit with a row selected loads that line's times and shows its elapsed
    // time in ElapsedEdit.
    Find<QLineEdit>("StartTimeEdit")->setFocus(Qt::MouseFocusReason);
    QCOMPARE(Find<QLineEdit>("StartTimeEdit")->text(), QStringLiteral("08:00"));
    QCOMPARE(Find<QLineEdit>("StopTimeEdit")->text(), QStringLiteral("12:00"));
    QVERIFY(Find<QLineEdit>("ElapsedEdit")->isVisible());
    QCOMPARE(Find<QLineEdit>("ElapsedEdit")->text(), QStringLiteral("4:00"));
    Find<QLineEdit>("StartTimeEdit")->clear();
    Type(Find<QLineEdit>("StartTimeEdit"), "0730");
    QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Return);
    QCOMPARE(Find<QLineEdit>("StopTimeEdit")->text(), QStringLiteral("12:00"));
    // Return in the stop edit, with its loaded 12:00 kept, posts the change to the selected line
    // instead of adding a line.
    QTest::keyClick(Find<QLineEdit>("StopTimeEdit"), Qt::Key_Return);
    QCOMPARE(GridRows(), 2);
    QCOMPARE(GridCell(0, 0), recordNumber);
    QCOMPARE(GridCell(0, 1), QStringLiteral("07:30"));
    QCOMPARE(GridCell(0, 3), QStringLiteral("4:30"));
    // 4:30 for the edited line plus 4:00 for the other gives 8:30; ElapsedEdit hides and Edit
    // turns off because the selection is emptied.
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("8:30"));
    QVERIFY(Find<QLineEdit>("ElapsedEdit")->isHidden());
    QVERIFY(!Action("EditMenu")->isEnabled());
    CheckTotalsAgainstTables("DEE");
  }

  // 1 + 2 + 3 + 4 hours give 10:00. Rows 0, 1 and 3 are selected, which leaves only the 3-hour
  // line at 11:00 to 14:00.
  void deletingSelectedLinesLowersBothTotals() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("eve");
    EnterLine("0800", "0900");
    EnterLine("0900", "1100");
    EnterLine("1100", "1400");
    EnterLine("1400", "1800");
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("10:00"));
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    ClickRow(3, Qt::ControlModifier);
    QVERIFY(Action("DeleteMenu")->isEnabled());
    // No first: nothing changes.
    fixture.prompt.boxAnswers = {TMsgResult::No, TMsgResult::Yes};
    Action("DeleteMenu")->trigger();
    QCOMPARE(GridRows(), 4);
    Action("DeleteMenu")->trigger();
    const horvane::TMessageBox& box = fixture.prompt.boxesShown.back();
    QCOMPARE(QString::fromStdString(box.text),
             QStringLiteral("Delete selected record(s). Are you sure?"));
    QVERIFY(box.defaultButton == TMsgResult::No);
    // Only one employee has lines, so after the delete the card and batch totals are both the
    // remaining 3:00.
    QCOMPARE(GridRows(), 1);
    QCOMPARE(GridCell(0, 3), QStringLiteral("3:00"));
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("3:00"));
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral("3:00"));
    QVERIFY(!Action("DeleteMenu")->isEnabled());
    CheckTotalsAgainstTables("EVE");
  }

  // With two lines, Edit is on with both selected. Ctrl-clicking one off leaves one selected yet
  // keeps Edit off, and Ctrl-clicking it back turns Edit on again.
  void selectionRulesForTheLineCommands() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("fay");
    EnterLine("0800", "0900");
    EnterLine("1000", "1100");
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    QVERIFY(Action("EditMenu")->isEnabled());
    // Unselecting one of two leaves one selected but the commands off.
    ClickRow(1, Qt::ControlModifier);
    QCOMPARE(MainForm->SelectedLineCount(), 1);
    QVERIFY(!Action("EditMenu")->isEnabled());
    ClickRow(1, Qt::ControlModifier);
    QVERIFY(Action("EditMenu")->isEnabled());
    // Edit with two selected refuses and empties the selection.
    Action("EditMenu")->trigger();
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown.back().caption),
             QStringLiteral("System Message"));
    QCOMPARE(MainForm->SelectedLineCount(), 0);
    // Esc empties the selection and hides the elapsed box.
    ClickRow(0);
    QTest::keyClick(Find<QTableView>("TrxGrid"), Qt::Key_Escape);
    QCOMPARE(MainForm->SelectedLineCount(), 0);
    QVERIFY(!Action("EditMenu")->isEnabled());
    // A double click opens the line for editing.
    const QRect cell = Find<QTableView>("TrxGrid")->visualRect(Find<QTableView>("TrxGrid")->model()->index(1, 1));
    // A plain click selects row 1 first; the double click then loads its 10:00 start and puts the
    // focus on the start edit.
    QTest::mouseClick(Find<QTableView>("TrxGrid")->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(Find<QTableView>("TrxGrid")->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QLineEdit>("StartTimeEdit")));
    QCOMPARE(Find<QLineEdit>("StartTimeEdit")->text(), QStringLiteral("10:00"));
    // Leaving the grid for anything but the time edits empties the selection.
    ClickRow(0);
    // Moving the focus to the employee combo empties the selection; moving it to the time edits
    // keeps it, as the edit test above relies on.
    Find<QComboBox>("EmployeeIDCombo")->setFocus(Qt::MouseFocusReason);
    QCOMPARE(MainForm->SelectedLineCount(), 0);
  }

  void cardsNextAndTheParameterPanel() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("gus");
    EnterLine("0800", "1000");
    // Next keeps the old card total until the panel is left again.
    QTest::mouseClick(MainForm->findChild<QToolButton*>("NextCardButton"), Qt::LeftButton);
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QComboBox>("EmployeeIDCombo")));
    QVERIFY(Find<QComboBox>("EmployeeIDCombo")->currentText().isEmpty());
    QCOMPARE(GridRows(), 0);
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("2:00"));
    // Leaving the panel without an ID is refused with a beep and no message.
    QTest::keyClick(Find<QComboBox>("EmployeeIDCombo"), Qt::Key_Tab);
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QComboBox>("EmployeeIDCombo")));
    QVERIFY(IsRed(Find<QComboBox>("EmployeeIDCombo")));
    QCOMPARE(fixture.prompt.beeps, 1);
    QVERIFY(fixture.prompt.boxesShown.empty());
    ChooseEmployee("hal");
    QVERIFY(!IsRed(Find<QComboBox>("EmployeeIDCombo")));
    EnterLine("0900", "1000");
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("1:00"));
    // The batch total is GUS's 2:00 plus HAL's 1:00.
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral("3:00"));
    // The same employee again shows all their lines; the batch stays.
    ChooseEmployee("Gus");
    QCOMPARE(GridRows(), 1);
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("2:00"));
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral("3:00"));
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->count(), 2);
    // Blanks at either end are dropped: one ID shown, stored and listed.
    ChooseEmployee("  ivy ");
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->currentText(), QStringLiteral("IVY"));
    QCOMPARE(QString::fromStdString(MainForm->Session().State.CurrentEmployee), QStringLiteral("IVY"));
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->itemText(2), QStringLiteral("IVY"));
    // A date before 2000 is refused the same way; 1 January 2000 is not.
    Find<QDateEdit>("PayDateEdit")->setDate(QDate(1999, 12, 31));
    Find<QDateEdit>("PayDateEdit")->setFocus(Qt::MouseFocusReason);
    Find<QLineEdit>("StartTimeEdit")->setFocus(Qt::MouseFocusReason);
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QDateEdit>("PayDateEdit")));
    QVERIFY(IsRed(Find<QDateEdit>("PayDateEdit")));
    QCOMPARE(fixture.prompt.beeps, 2);
    Find<QDateEdit>("PayDateEdit")->setDate(QDate(2000, 1, 1));
    Find<QLineEdit>("StartTimeEdit")->setFocus(Qt::MouseFocusReason);
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QLineEdit>("StartTimeEdit")));
  }

  // The menus are no way out of a field: Alt+F (or the stop edit's menu
  // key) with an empty employee neither refuses the panel nor posts, and
  // the focus comes back to where it was.
  void menusLeaveNoField() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    // Alt shortcuts reach the menu bar only in an active window, so the test waits for activation
    // first.
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    QWidget* date = Find<QDateEdit>("PayDateEdit");
    date->setFocus(Qt::OtherFocusReason);
    QCOMPARE(Focused(), date);
    QTest::keyClick(MainForm, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    // The first Escape closes the open menu and the second leaves the menu bar; QTRY polls because
    // the focus comes back through the event loop.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(MainForm->menuBar(), Qt::Key_Escape);
    QTRY_COMPARE(Focused(), date);
    // Going into the menu with an empty employee does not check the panel: the combo is not red
    // and there is no beep.
    QVERIFY(!IsRed(Find<QComboBox>("EmployeeIDCombo")));
    QCOMPARE(fixture.prompt.beeps, 0);

    // The same from a half-typed stop time: nothing is posted.
    ChooseEmployee("kay");
    QTest::keyClicks(Find<QLineEdit>("StartTimeEdit"), "0800");
    QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Return);
    QTest::keyClicks(Find<QLineEdit>("StopTimeEdit"), "0930");
    // Alt+E is pressed with 0930 still typed in the stop edit; the menu trip posts nothing, and
    // the text stays for the Return that posts 08:00 to 09:30 = 1:30.
    QTest::keyClick(MainForm, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(MainForm->menuBar(), Qt::Key_Escape);
    QTRY_COMPARE(Focused(), static_cast<QWidget*>(Find<QLineEdit>("StopTimeEdit")));
    QCOMPARE(GridRows(), 0);
    QTest::keyClick(Find<QLineEdit>("StopTimeEdit"), Qt::Key_Return);
    QCOMPARE(GridRows(), 1);
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("1:30"));
  }

  void clearTwiceInCalculatorMode() {
    TGuiFixture fixture;
    // In calculator mode, Tab from the date reaches the start edit directly, with no employee
    // chosen.
    fixture.WriteSettingsFile("[Settings]\r\nClock24=1\r\nCalculatorMode=1\r\n");
    fixture.Start();
    Find<QDateEdit>("PayDateEdit")->setFocus();
    QTest::keyClick(Find<QDateEdit>("PayDateEdit"), Qt::Key_Tab);
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QLineEdit>("StartTimeEdit")));
    EnterLine("0800", "0930");
    EnterLine("1000", "1100");
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("2:30"));
    // The first Clear empties the card without asking and leaves the batch at 1:30 + 1:00 = 2:30.
    // The modified flag stays off; a zero total reads ":00".
    QTest::mouseClick(Find<QPushButton>("ClearButton"), Qt::LeftButton);
    QCOMPARE(GridRows(), 0);
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral(":00"));
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral("2:30"));
    QVERIFY(fixture.prompt.boxesShown.empty());
    QVERIFY(!MainForm->Dm().Modified);
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    // The second Clear asks "Clear Batch Total?" with Yes as its default; answered Yes, it zeroes
    // the batch and returns the focus to the start edit.
    QTest::mouseClick(Find<QPushButton>("ClearButton"), Qt::LeftButton);
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown.back().text),
             QStringLiteral("Clear Batch Total?"));
    QVERIFY(fixture.prompt.boxesShown.back().defaultButton == TMsgResult::Yes);
    QCOMPARE(Find<QLineEdit>("BatchTotalEdit")->text(), QStringLiteral(":00"));
    QCOMPARE(Focused(), static_cast<QWidget*>(Find<QLineEdit>("StartTimeEdit")));
  }

  void resultUnitsRedrawTheGridAndTotals() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("jo");
    EnterLine("0800", "0915");
    // 08:00 to 09:15 is 1 hour 15 minutes, which shows as 1.25 hours in the grid's elapsed column,
    // the card total and the footer.
    QTest::mouseClick(MainForm->findChild<QToolButton*>("ResultUnits100thsButton"), Qt::LeftButton);
    QCOMPARE(GridCell(0, 3), QStringLiteral("1.25"));
    QCOMPARE(Find<QLineEdit>("CardTotalEdit")->text(), QStringLiteral("1.25"));
    QCOMPARE(Find<horvane::app::TGridFooter>("TrxGridFooter")->CellText(3), QStringLiteral("1.25"));
  }

  void resetWidthsAndTheStoredLayout() {
    // The expected widths are fixed results of ResetColumnWidths for these arguments.
    QCOMPARE(horvane::app::ResetColumnWidths(315, 7), (std::vector<int>{3, 9, 9, 10}));
    // Parsing and then writing a layout gives back the same text, columns in their stored order
    // with ";;" between "name,width" pairs.
    const std::string text = "Elapsed,12;;Record Number,4;;Start Time,10;;Stop Time,10";
    QCOMPARE(horvane::app::ColumnLayoutText(horvane::app::ParseColumnLayout(text)), text);
    // A damaged layout gives the designed one.
    for (const std::string bad : {"", "Elapsed,12", "Elapsed,x;;a,1;;b,2;;c,3",
                                  "Elapsed,0;;Record Number,4;;Start Time,10;;Stop Time,10",
                                  "Elapsed,1;;Elapsed,4;;Start Time,10;;Stop Time,10"}) {
      QCOMPARE(horvane::app::ParseColumnLayout(bad), horvane::app::DefaultColumnLayout());
    }
    TGuiFixture fixture;
    fixture.Start();
    // After this button click, the user settings hold a layout that can be read back and that
    // contains the Start Time column.
    QTest::mouseClick(Find<QToolButton>("TrxGridIButton"), Qt::LeftButton);
    std::string stored;
    QVERIFY(horvane::ReadUserSetting(horvane::kGridLayoutKey, horvane::kGridLayoutValue, stored) ==
            horvane::TUserSettingRead::Read);
    QVERIFY(QString::fromStdString(stored).contains(QStringLiteral(";;Start Time,")));
    // A layout moved by the operator comes back at the next start.
    Find<QTableView>("TrxGrid")->horizontalHeader()->moveSection(3, 0);
    fixture.Stop();
    fixture.Start();
    QCOMPARE(Find<QTableView>("TrxGrid")->horizontalHeader()->logicalIndex(0), 3);
  }
};

HORVANE_GUI_TEST_MAIN(TimeEntryTest)
#include "TimeEntryTest.moc"
