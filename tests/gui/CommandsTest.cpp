// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's commands: one action behind a menu entry and its toolbar
// button, and the few places where the two are meant to differ.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"

using horvane::app::MainForm;
using horvane::testing::Action;
using horvane::testing::ChooseMenuEntry;
using horvane::testing::TGuiFixture;
using horvane::testing::ToolButton;

// QtTest runs each private slot as a test case; every slot builds and starts its own TGuiFixture,
// so none depends on state another slot left behind.
class CommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void menuEntryAndToolbarButtonAreOneAction() {
    TGuiFixture fixture;
    fixture.Start();
    // Object names of a toolbar button and the menu entry whose action that button is expected to
    // carry.
    const struct {
      const char* button;
      const char* entry;
    } pairs[] = {{"ExitButton", "ExitMenu"},
                 {"NewButton", "NewMenu"},
                 {"OpenButton", "OpenMenu"},
                 {"SaveButton", "SaveMenu"},
                 {"PrintButton", "PrintMenu"},
                 {"SettingsButton", "SettingsMenu"},
                 {"Clock24Button", "Menu24HourClock"},
                 {"EntryUnits100thsButton", "EntryUnitsMenu"},
                 {"ResultUnits100thsButton", "ResultUnitsMenu"},
                 {"CalculatorModeButton", "CalculatorModeMenu"}};
    for (const auto& pair : pairs) {
      // Comparing pointers means the button's default action is the very QAction the menu entry
      // uses, so triggering either one runs the same command.
      QVERIFY2(ToolButton(pair.button)->defaultAction() == Action(pair.entry), pair.button);
    }
    // Each command exists once: no second action carries a toolbar name.
    for (const auto& pair : pairs) {
      // findChild searches the whole tree under the form, so a null result means no QAction
      // anywhere took a button's object name.
      QVERIFY2(MainForm->findChild<QAction*>(pair.button) == nullptr, pair.button);
    }
  }

  // Clock24Button and Clock12Button act as a pair that selects one value, while the single
  // Menu24HourClock entry toggles between the two values.
  void pairButtonsSelectWhileMenuEntriesFlip() {
    TGuiFixture fixture;
    fixture.Start();
    // A button already down stays down, however often it is clicked.
    for (int click = 0; click < 2; ++click) {
      // The second pass clicks a button that is already checked; it must stay checked and leave
      // Clock24 set.
      ToolButton("Clock24Button")->click();
      QVERIFY(Action("Menu24HourClock")->isChecked());
      QVERIFY(MainForm->Settings().Clock24);
    }
    // The menu's entry goes back and forth.
    ChooseMenuEntry("Menu24HourClock");
    // Unchecking the entry moves the selection to the other button of the pair, not merely off.
    QVERIFY(!Action("Menu24HourClock")->isChecked());
    QVERIFY(ToolButton("Clock12Button")->isChecked());
    QVERIFY(!MainForm->Settings().Clock24);
    ChooseMenuEntry("Menu24HourClock");
    QVERIFY(ToolButton("Clock24Button")->isChecked());
    QVERIFY(MainForm->Settings().Clock24);
    // The change reaches the settings file with no save command, written as an INI line with a
    // CRLF ending.
    QVERIFY(fixture.ReadSettingsFile().contains(QStringLiteral("Clock24=1\r\n")));
    ChooseMenuEntry("ResultUnitsMenu");
    QVERIFY(ToolButton("ResultUnits100thsButton")->isChecked());
    QVERIFY(!MainForm->Settings().ResultUnits);
  }

  void calculatorModeHoldsOffTheToolbarsDocumentButtonsOnly() {
    TGuiFixture fixture;
    fixture.Start();
    ToolButton("CalculatorModeButton")->click();
    QVERIFY(MainForm->Settings().CalculatorMode);
    QVERIFY(Action("CalculatorModeMenu")->isChecked());
    for (const char* button : {"NewButton", "OpenButton", "SaveButton", "NextCardButton"}) {
      QVERIFY2(!ToolButton(button)->isEnabled(), button);
    }
    for (const char* entry : {"NewMenu", "OpenMenu", "SaveMenu"}) {
      QVERIFY2(Action(entry)->isEnabled(), entry);
    }
    // A change of the action (its hint) does not bring the button back.
    Action("SaveMenu")->setStatusTip(Action("SaveMenu")->statusTip());
    // setStatusTip makes the action emit changed(); enabling the action afterwards must still
    // leave SaveButton off while calculator mode is on.
    Action("SaveMenu")->setEnabled(true);
    QVERIFY(!ToolButton("SaveButton")->isEnabled());
    ChooseMenuEntry("CalculatorModeMenu");
    QVERIFY(!MainForm->Settings().CalculatorMode);
    // Leaving calculator mode through the menu entry enables all four buttons again, including
    // NextCardButton, which has no menu pair in the table above.
    for (const char* button : {"NewButton", "OpenButton", "SaveButton", "NextCardButton"}) {
      QVERIFY2(ToolButton(button)->isEnabled(), button);
    }
  }

  void popUpEntriesFollowTheLineCommands() {
    TGuiFixture fixture;
    fixture.Start();
    auto* menu = MainForm->findChild<QMenu*>("EditDeleteMenu");
    QVERIFY(menu);
    // Both entries are looked up under the popup menu; DeleteItem1 must follow DeleteMenu's
    // enabled flag in both directions.
    QAction* edit = menu->findChild<QAction*>("EditItem1");
    QAction* remove = menu->findChild<QAction*>("DeleteItem1");
    QCOMPARE(edit->text(), QStringLiteral("Edit Item"));
    QCOMPARE(remove->text(), QStringLiteral("Delete Item(s)"));
    QVERIFY(!remove->isEnabled());
    Action("DeleteMenu")->setEnabled(true);
    QVERIFY(remove->isEnabled());
    Action("DeleteMenu")->setEnabled(false);
    QVERIFY(!remove->isEnabled());
  }
};

// Because Q_OBJECT appears in this .cpp file, the generated CommandsTest.moc has to be included in
// the same file.
HORVANE_GUI_TEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
