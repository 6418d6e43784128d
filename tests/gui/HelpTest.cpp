// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Help by topic number and by the contents: the field-help buttons by the
// entry units in force (and the focus back in the time box), the settings
// dialog's Help, the User Guide with Back and Forward, and the contents in
// place of a page that is missing.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/SettingsForm.h"
#include "shell/HelpRouter.h"
#include "shell/HelpTopics.h"
#include "shell/HelpWindow.h"

using horvane::app::MainForm;
using horvane::testing::InSettings;
using horvane::testing::SettingsDialog;
using horvane::shell::HelpWindow;
using horvane::testing::TGuiFixture;
using horvane::testing::Find;
using horvane::testing::Action;
using horvane::testing::ToolButton;

namespace {

bool AnyMessageBox() {
  // Looks through every top-level widget for a QMessageBox that is currently visible.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) return true;
  }
  return false;
}

}  // namespace

class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls cleanup after each test function; deleting the help window and replacing any
  // help folder a test set keeps them from carrying into the next test.
  void cleanup() {
    delete HelpWindow();
    horvane::shell::SetHelpFolder({});
  }

  void fieldHelpFollowsTheEntryUnitsAndReturnsTheFocus() {
    struct Case {
      const char* settings;
      bool stopBox;
      const char* page;
    };
    // Each entry-units setting is tried from both time boxes, giving four cases.
    const Case cases[] = {
        {"[Settings]\r\nClock24=1\r\nEntryUnits=1\r\n", false, "entry-minutes.html"},
        {"[Settings]\r\nClock24=1\r\nEntryUnits=1\r\n", true, "entry-minutes.html"},
        {"[Settings]\r\nClock24=1\r\nEntryUnits=0\r\n", false, "entry-hundredths.html"},
        {"[Settings]\r\nClock24=1\r\nEntryUnits=0\r\n", true, "entry-hundredths.html"},
    };
    for (const Case& c : cases) {
      const QByteArray what = QByteArray(c.page) + (c.stopBox ? " from the stop box" : " from the start box");
      TGuiFixture fixture;
      fixture.WriteSettingsFile(QString::fromLatin1(c.settings));
      fixture.Start();
      QComboBox* combo = Find<QComboBox>("EmployeeIDCombo");
      combo->setFocus(Qt::TabFocusReason);
      QTest::keyClicks(combo, QStringLiteral("ann"));
      QTest::keyClick(combo, Qt::Key_Tab);
      QLineEdit* edit = Find<QLineEdit>("StartTimeEdit");
      QToolButton* button = Find<QToolButton>("StartFieldHelpButton");
      if (c.stopBox) {
        // A start time entered first moves the focus to the stop box, so the stop box is the one
        // under test.
        QTest::keyClicks(Find<QLineEdit>("StartTimeEdit"), QStringLiteral("800"));
        QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Return);
        edit = Find<QLineEdit>("StopTimeEdit");
        button = Find<QToolButton>("StopFieldHelpButton");
      }
      // A refused time brings the button out.
      QTest::keyClicks(edit, QStringLiteral("9999"));
      QTest::keyClick(edit, Qt::Key_Return);
      QVERIFY2(button->isVisible(), what.constData());

      QTest::mouseClick(button, Qt::LeftButton);
      QVERIFY2(HelpWindow() && HelpWindow()->isVisible(), what.constData());
      QCOMPARE(HelpWindow()->CurrentPage(), QString::fromLatin1(c.page));
      QVERIFY2(HelpWindow()->HelpBrowser->toPlainText().contains(QStringLiteral("What you can type")),
               what.constData());
      // The operator types on where the button was pressed.
      QTRY_VERIFY2(MainForm->isActiveWindow(), what.constData());
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
      QCOMPARE(edit->text(), QStringLiteral("9999"));
      // Deleted per case, so the next case cannot pass by finding the previous case's window still
      // visible.
      delete HelpWindow();
    }
  }

  void settingsHelpShowsItsTopicBesideTheOpenDialog() {
    TGuiFixture fixture;
    fixture.Start();
    bool ran = false;
    // The single shot fires from the event loop that the settings dialog runs when the button is
    // clicked below, so these checks run while the dialog is open.
    QTimer::singleShot(0, [&] {
      ran = true;
      // The guard rejects the dialog however the lambda exits, an early return from a failed
      // QVERIFY included, so click() can return.
      const auto closeAnyway = qScopeGuard([] {
        if (QDialog* open = SettingsDialog(); open && open->isVisible()) open->done(QDialog::Rejected);
      });
      QVERIFY(QTest::qWaitForWindowExposed(SettingsDialog()));
      QTest::mouseClick(InSettings<QPushButton>("HelpButton"), Qt::LeftButton);
      QVERIFY(SettingsDialog()->isVisible());
      QVERIFY(HelpWindow() && HelpWindow()->isVisible());
      QCOMPARE(HelpWindow()->CurrentPage(), QStringLiteral("settings.html"));
      // Owned by the modal dialog, so it takes input while the dialog is up.
      QCOMPARE(HelpWindow()->parentWidget(), static_cast<QWidget*>(SettingsDialog()));
      QVERIFY(!QApplication::activeModalWidget() ||
              QApplication::activeModalWidget() == SettingsDialog());
    });
    ToolButton("SettingsButton")->click();
    // Confirms that the checks really ran inside the dialog's loop.
    QVERIFY(ran);
    // The scripted prompt was never asked to show a message box.
    QVERIFY(fixture.prompt.boxesShown.empty());
  }

  void userGuideShowsTheContentsWithBackAndForward() {
    TGuiFixture fixture;
    fixture.Start();
    Action("UserGuide1")->trigger();
    horvane::shell::THelpWindow* help = HelpWindow();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->CurrentPage(), horvane::shell::kHelpContentsPage);
    QCOMPARE(help->windowTitle(), QStringLiteral("Horvane Help - Contents"));
    QVERIFY(!help->BackButton->isEnabled());

    // As a click on the contents' link does.
    help->HelpBrowser->setSource(
        help->HelpBrowser->source().resolved(QUrl(QStringLiteral("settings.html"))));
    QCOMPARE(help->CurrentPage(), QStringLiteral("settings.html"));
    QVERIFY(help->BackButton->isEnabled());
    help->BackButton->trigger();
    // Back returns to index.html, the contents page checked above.
    QCOMPARE(help->CurrentPage(), QStringLiteral("index.html"));
    QVERIFY(help->ForwardButton->isEnabled());
    help->ForwardButton->trigger();
    QCOMPARE(help->CurrentPage(), QStringLiteral("settings.html"));
    help->ContentsButton->trigger();
    QCOMPARE(help->CurrentPage(), QStringLiteral("index.html"));

    // Every topic the program asks for has its page.
    for (const int topic : {horvane::shell::kHelpSettings, horvane::shell::kHelpEntryMinutes,
                            horvane::shell::kHelpEntryHundredths, horvane::shell::kHelpPay}) {
      // Each topic opens its page in the same window object that help points to.
      horvane::shell::ShowHelpTopic(topic);
      QCOMPARE(help->CurrentPage(), horvane::shell::HelpPageOf(topic));
    }
    horvane::testing::SaveScreenshot(help, QStringLiteral("help-window"));
  }

  void missingPageShowsTheContentsWithoutAMessage() {
    // A help folder that holds only the contents page, so every topic page is missing.
    QTemporaryDir folder;
    QVERIFY(QFile::copy(horvane::shell::DefaultHelpFolder() + QStringLiteral("/index.html"),
                        folder.path() + QStringLiteral("/index.html")));
    horvane::shell::SetHelpFolder(folder.path());
    // A known topic whose page is absent, and two numbers that are not among the topics listed
    // above, each fall back to the contents.
    for (const int topic : {horvane::shell::kHelpEntryMinutes, 9999, 0}) {
      horvane::shell::ShowHelpTopic(topic);
      QVERIFY(HelpWindow()->isVisible());
      QCOMPARE(HelpWindow()->CurrentPage(), QStringLiteral("index.html"));
      QVERIFY(HelpWindow()->HelpBrowser->toPlainText().contains(QStringLiteral("User Guide")));
    }
    // No pages at all: an empty window, still no message.
    horvane::shell::SetHelpFolder(folder.path() + QStringLiteral("/none"));
    horvane::shell::ShowHelpTopic(horvane::shell::kHelpSettings);
    horvane::shell::ShowHelpContents();
    QVERIFY(HelpWindow()->isVisible());
    // Even the contents request leaves the window showing and empty.
    QVERIFY(HelpWindow()->HelpBrowser->toPlainText().isEmpty());
    QVERIFY(!AnyMessageBox());
  }
};

HORVANE_GUI_TEST_MAIN(HelpTest)
#include "HelpTest.moc"
