// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window reads and resizes as a finished desktop program: every
// toolbar caption and grid column whole at the least size, the grid filling
// any size, right-aligned numbers, readable refusals, keys that land where
// they are typed, and the caption's mark for unsaved changes. Screenshots
// at the least size, at 1280x1024 and maximised go to build/test/screenshots.
#include <QFrame>
#include <QDateEdit>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "GuiFixture.h"
#include "app/GridFit.h"
#include "app/GridFooter.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/PayDateEdit.h"
#include "app/RefusedColours.h"
#include "app/TrxGridModel.h"
#include "app/TypedTime.h"
#include "app/WindowPlacement.h"
#include "data/DM.h"
#include "settings/UserSettings.h"

using horvane::app::MainForm;
using horvane::testing::ChooseEmployee;
using horvane::testing::EnterLine;
using horvane::testing::SaveScreenshot;
using horvane::testing::ShownCaption;
using horvane::testing::kClock24;
using horvane::testing::TGuiFixture;
using horvane::testing::Find;
using horvane::testing::Action;

namespace {

// Every caption of the toolbar shows whole: no button in the overflow
// menu, none narrower than its caption needs, the group names whole.
void CheckToolbarWhole() {
  // A toolbar action whose widget is missing or hidden has been pushed out of the visible row, so
  // each action must still have a visible widget of its own.
  QToolBar* bar = Find<QToolBar>("ToolBar1");
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) continue;
    QWidget* widget = bar->widgetForAction(action);
    QVERIFY2(widget && widget->isVisible(), qPrintable(action->objectName()));
    // A button narrower than its size hint would cut its caption.
    QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(action->objectName()));
    // QRect::right() is left + width - 1, so this allows one pixel of slack past the contents'
    // right edge before a button counts as sticking out.
    QVERIFY2(widget->geometry().right() <= bar->contentsRect().right() + 1,
             qPrintable(action->objectName()));
  }
  // The overflow button is looked up by the object name Qt gives its toolbar extension button, and
  // is checked only when the toolbar has made one.
  if (auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
    QVERIFY(!overflow->isVisible());
  }
}

// Every column at least as wide as its title and widest value, and all of
// them inside the grid: no cut column, no strip beside the last one.
void CheckColumnsFit() {
  QTableView* grid = Find<QTableView>("TrxGrid");
  const QHeaderView* header = grid->horizontalHeader();
  // The minimum widths come from the grid's TGridFit helper, one entry per model column in model
  // order.
  const std::vector<int> least = Find<QTableView>("TrxGrid")->findChild<horvane::app::TGridFit*>()->MinimumWidths();
  int sum = 0;
  // sectionSize takes a logical index, so each column is compared with its own minimum whatever
  // order the header shows the columns in.
  for (int column = 0; column < header->count(); ++column) {
    QVERIFY2(header->sectionSize(column) >= least[static_cast<std::size_t>(column)],
             qPrintable(QString::number(column)));
    sum += header->sectionSize(column);
  }
  // The widths must add up to exactly the viewport's width: more would need a horizontal scroll
  // bar, and less would leave an empty strip after the last column.
  QCOMPARE(sum, grid->viewport()->width());
  // A record number of seven digits shows whole.
  QVERIFY(grid->fontMetrics().horizontalAdvance(QStringLiteral("1000001")) + 6 <=
          header->sectionSize(0));
}

}  // namespace

class FinishedWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void leastSizeShowsEveryCaptionAndColumnWhole() {
    TGuiFixture fixture;
    fixture.Start();
    ChooseEmployee("ann");
    EnterLine("0800AM", "0430PM");
    // The maximum size must be unbounded, or maximising and growing the window would be held back.
    QCOMPARE(MainForm->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // Asking for 1x1 is below the minimum, so the window ends at its least size; QTRY waits
    // because the window system applies the resize later.
    MainForm->resize(1, 1);
    QTRY_COMPARE(MainForm->width(), MainForm->minimumWidth());
    // Guards against a window that really shrank to nothing instead of stopping at its minimum.
    QVERIFY(MainForm->width() > 1 && MainForm->height() > 1);
    CheckToolbarWhole();
    CheckColumnsFit();
    // At the least size the two unit captions must still be shown and at least as wide as their
    // text needs.
    for (QLabel* caption : {Find<QLabel>("EntryUnitsCaption"), Find<QLabel>("ResultUnitsCaption")}) {
      QVERIFY(caption->isVisible());
      QVERIFY(caption->width() >= caption->sizeHint().width());
    }
    QCOMPARE(Find<QLabel>("EntryUnitsCaption")->text(), QStringLiteral("Entry"));
    QCOMPARE(Find<QLabel>("ResultUnitsCaption")->text(), QStringLiteral("Result"));
    SaveScreenshot(MainForm, QStringLiteral("window-least-size"));

    // Growing: the grid takes the room, its columns fill it.
    MainForm->resize(1280, 1024);
    // The resize is confirmed before checking the layout, so the checks run against the final
    // geometry.
    QTRY_COMPARE(MainForm->size(), QSize(1280, 1024));
    CheckToolbarWhole();
    CheckColumnsFit();
    SaveScreenshot(MainForm, QStringLiteral("window-1280x1024"));
    MainForm->showMaximized();
    QTRY_VERIFY(MainForm->isMaximized());
    // The maximised window must come within 20 pixels of the screen's available width.
    QTRY_VERIFY(MainForm->width() >= MainForm->screen()->availableGeometry().width() - 20);
    CheckColumnsFit();
    SaveScreenshot(MainForm, QStringLiteral("window-maximised"));
  }

  void sizeAndPlaceComeBackOnAScreenThatShowsThem() {
    TGuiFixture fixture;
    fixture.Start();
    // Inside the screen, larger than the least size.
    const QRect screen = MainForm->screen()->availableGeometry();
    // expandedTo keeps the larger value of each dimension and the added 5x20 puts the size above
    // it; for example a minimum of 640x480 becomes 700x480 and then 705x500.
    const QSize size = MainForm->minimumSize().expandedTo(QSize(700, 400)) + QSize(5, 20);
    QVERIFY(size.width() <= screen.width() && size.height() <= screen.height());
    // The left edge is screen.right() - 4 - width, so the window's right edge (left + width - 1)
    // lands 5 pixels inside the screen's right edge, 30 pixels below its top.
    const QRect wanted(QPoint(screen.right() - 4 - size.width(), screen.top() + 30), size);
    MainForm->setGeometry(wanted);
    QTRY_COMPARE(MainForm->geometry(), wanted);
    // Stop and Start again read the stored placement back; it is compared at once, because Start
    // has already waited for the window to be exposed and active.
    fixture.Stop();
    fixture.Start();
    QCOMPARE(MainForm->geometry(), wanted);
    // The maximised state is stored and restored too, in a second stop and start.
    MainForm->showMaximized();
    QTRY_VERIFY(MainForm->isMaximized());
    fixture.Stop();
    fixture.Start();
    QTRY_VERIFY(MainForm->isMaximized());

    using horvane::app::PlaceOnScreens;
    // Two screens side by side: 1280x1024 at the origin and 800x600 starting at x = 1280.
    const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 800, 600)};
    const QSize least(700, 400);
    struct TCase {
      QRect stored;
      // The expected rectangle, or nullopt when the stored one is refused; for the case off every
      // screen the expectation is centred on the first screen: (1280 - 900) / 2 = 190 and (1024 -
      // 700) / 2 = 162.
      std::optional<QRect> placed;
    } cases[] = {
        {QRect(100, 100, 900, 700), QRect(100, 100, 900, 700)},    // where it was
        {QRect(1300, 10, 760, 500), QRect(1300, 10, 760, 500)},    // on the second screen
        {QRect(3000, 100, 900, 700), QRect(190, 162, 900, 700)},   // its screen is gone
        {QRect(100, 100, 3000, 700), std::nullopt},                // no screen that large
        {QRect(100, 100, 300, 200), std::nullopt},                 // below the least size
    };
    for (const TCase& c : cases) {
      // Each stored rectangle is passed with false as the placement's flag.
      QCOMPARE(PlaceOnScreens({c.stored, false}, screens, least), c.placed);
    }
    // Four numbers give the rectangle as x, y, width and height, and the fifth field becomes the
    // placement's flag, here true.
    QCOMPARE(horvane::app::ParsePlacement("120,80,1000,700,1"),
             (std::optional<horvane::app::TWindowPlacement>({QRect(120, 80, 1000, 700), true})));
    // Refused in turn: an empty string, only four fields, a zero width, a non-number, and a flag
    // that is neither 0 nor 1.
    for (const std::string bad : {"", "1,2,3,4", "1,2,0,4,0", "a,2,3,4,0", "1,2,3,4,2"}) {
      QVERIFY(!horvane::app::ParsePlacement(bad));
    }
  }

  void columnsFillTheGridInTheLayoutsProportions() {
    using horvane::app::FitColumnWidths;
    struct TCase {
      std::vector<int> shares, least;
      int available;
      // Worked first case: shares 10:30:30:30 of 400 give 40 and 120 each; with 403 the 3 left
      // over by rounding go to the last column; in the third case share 1 of 91 is below 60, so
      // the first column keeps 60 and the other three split 340 as 113, 113 and 114.
      std::vector<int> widths;
    } cases[] = {
        {{10, 30, 30, 30}, {5, 5, 5, 5}, 400, {40, 120, 120, 120}},
        {{10, 30, 30, 30}, {5, 5, 5, 5}, 403, {40, 120, 120, 123}},  // rounding to the last
        {{1, 30, 30, 30}, {60, 5, 5, 5}, 400, {60, 113, 113, 114}},   // a minimum holds
        {{10, 30, 30, 30}, {60, 90, 90, 90}, 200, {60, 90, 90, 90}},  // too narrow: minimums
    };
    // In the last case the minimums add up to 330, more than the 200 available, so the minimums
    // come back unchanged rather than being squeezed.
    for (const TCase& c : cases) {
      QCOMPARE(FitColumnWidths(c.shares, c.least, c.available), c.widths);
    }

    // A stored layout keeps its order and proportions at any size.
    TGuiFixture fixture;
    fixture.Start();
    fixture.Stop();
    // The layout is written while the windows are down, so the next Start reads it: Elapsed first,
    // then the other three, with shares 30, 10, 20 and 20.
    QVERIFY(horvane::WriteUserSetting(horvane::kGridLayoutKey, horvane::kGridLayoutValue,
                                      "Elapsed,30;;Record Number,10;;Start Time,20;;Stop Time,20"));
    fixture.Start();
    MainForm->resize(1200, 800);
    QTRY_COMPARE(MainForm->width(), 1200);
    const QHeaderView* header = Find<QTableView>("TrxGrid")->horizontalHeader();
    // logicalIndex(0) is the model column shown first, so the stored order was applied.
    QCOMPARE(header->logicalIndex(0), horvane::app::TTrxGridModel::kElapsedColumn);
    const double elapsed = header->sectionSize(3);
    // Logical 3 is Elapsed, 1 the start time and 0 the record number, so the shares 30:20 and
    // 30:10 give ratios near 1.5 and 3.0 at any window width.
    QVERIFY(std::abs(elapsed / header->sectionSize(1) - 1.5) < 0.05);
    QVERIFY(std::abs(elapsed / header->sectionSize(0) - 3.0) < 0.1);
    CheckColumnsFit();
  }

  void numbersAndTimesAlignRight() {
    TGuiFixture fixture;
    fixture.Start();
    ChooseEmployee("ann");
    EnterLine("0800AM", "0430PM");
    EnterLine("0900PM", "1000PM");
    const QAbstractItemModel* model = Find<QTableView>("TrxGrid")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      for (int column = 0; column < model->columnCount(); ++column) {
        // Every cell, text columns included, must carry right alignment in its alignment role.
        const int alignment = model->data(model->index(row, column), Qt::TextAlignmentRole).toInt();
        QVERIFY2(alignment & Qt::AlignRight, qPrintable(QStringLiteral("%1,%2").arg(row).arg(column)));
      }
    }
    // The footer's Elapsed cell totals both lines: 8:00 AM to 4:30 PM is 8:30, and 9:00 PM to
    // 10:00 PM adds 1:00, giving 9:30.
    QCOMPARE(Find<horvane::app::TGridFooter>("TrxGridFooter")->CellText(3), QStringLiteral("9:30"));
  }

  void refusalIsPlainlyRedAndReadable() {
    TGuiFixture fixture;
    fixture.Start();
    ChooseEmployee("ann");
    QLineEdit* start = Find<QLineEdit>("StartTimeEdit");
    // Return on a time the edit refuses gives the edit the refused palette, whose colours are
    // checked next.
    QTest::keyClicks(start, "1399");
    QTest::keyClick(start, Qt::Key_Return);
    const QPalette palette = start->palette();
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    QCOMPARE(base, horvane::app::RefusedBase());
    // A ratio of at least 4.5 keeps the text readable on the red base.
    QVERIFY2(horvane::app::ContrastRatio(base, text) >= 4.5,
             qPrintable(QString::number(horvane::app::ContrastRatio(base, text))));
    // Plainly red: red dominates, green and blue stay low.
    QVERIFY(base.red() >= 0xB0 && base.green() <= 0x30 && base.blue() <= 0x30);
    // The known pairs, as a check of the ratio itself.
    QVERIFY(std::abs(horvane::app::ContrastRatio(Qt::black, Qt::white) - 21.0) < 1e-9);
    // These values match the relative-luminance definition: black on white is 1.05 / 0.05 = 21,
    // and pure red has luminance 0.2126, so (0.2126 + 0.05) / 0.05 is about 5.25.
    QVERIFY(std::abs(horvane::app::ContrastRatio(Qt::red, Qt::black) - 5.25) < 0.01);

    // The help button: a framed button right beside its edit.
    QToolButton* help = Find<QToolButton>("StartFieldHelpButton");
    QVERIFY(help->isVisible());
    // With autoRaise off, the button draws its frame even when the mouse is not over it.
    QVERIFY(!help->autoRaise());
    const QRect edit = start->geometry();
    const QRect button = help->geometry();
    // The button starts right of the edit with a gap of at most 4 pixels.
    QVERIFY2(button.left() - edit.right() <= 4 && button.left() > edit.right(),
             qPrintable(QStringLiteral("%1 %2").arg(edit.right()).arg(button.left())));
    // The edit's vertical centre lies within the button's height, so the two sit on one line.
    QVERIFY(button.top() <= edit.center().y() && edit.center().y() <= button.bottom());
    SaveScreenshot(Find<QFrame>("DataEntryPanel"), QStringLiteral("refused-start-time"));
  }

  void payDateTypedWithSeparatorsStaysInTheDate() {
    TGuiFixture fixture;
    fixture.Start();
    auto* date = Find<horvane::app::TPayDateEdit>("PayDateEdit");
    date->setFocus(Qt::TabFocusReason);
    // Typing starts in the month section, so the slashes arrive as separators between sections.
    date->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(QApplication::focusWidget(), "12/12/2026");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(date));
    // The employee combo staying empty shows that no typed key went to the next field.
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->currentText(), QString());
    // Tab commits the typed date and moves on to the employee combo, which is next in the tab
    // order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(date->date(), QDate(2026, 12, 12));
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->currentText(), QString());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Find<QComboBox>("EmployeeIDCombo")));
  }

  void hourWithHalfOfTheDayIsOnTheHour() {
    struct TCase {
      const char* settings;
      const char* typed;
      const char* shown;
    } cases[] = {
        {"", "10PM", "10:00PM"},
        {"", "7AM", "07:00AM"},
        {"", "7a", "07:00AM"},
        {"", "10p", "10:00PM"},
        {"[Settings]\r\nEntryUnits=0\r\n", "10p", "10.00PM"},
        {"", "0830PM", "08:30PM"},  // the usual forms as before
    };
    for (const TCase& c : cases) {
      // Each case gets a fresh fixture, and so its own home and settings file, which must be
      // written before Start; the fixture stops the window when it goes out of scope at the end of
      // the pass.
      TGuiFixture fixture;
      fixture.WriteSettingsFile(QString::fromLatin1(c.settings));
      fixture.Start();
      ChooseEmployee("ann");
      QTest::keyClicks(Find<QLineEdit>("StartTimeEdit"), QString::fromLatin1(c.typed));
      QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Return);
      QCOMPARE(Find<QLineEdit>("StartTimeEdit")->text(), QString::fromLatin1(c.shown));
      // An accepted start time moves the focus on to the stop box, and no beep was given.
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Find<QLineEdit>("StopTimeEdit")));
      QCOMPARE(fixture.prompt.beeps, 0);
    }
    // A whole line from hours alone, the stop one too.
    TGuiFixture fixture;
    fixture.Start();
    ChooseEmployee("ann");
    EnterLine("7a", "3p");
    QCOMPARE(Find<QTableView>("TrxGrid")->model()->rowCount(), 1);
    const QAbstractItemModel* model = Find<QTableView>("TrxGrid")->model();
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("07:00AM"));
    QCOMPARE(model->data(model->index(0, 2)).toString(), QStringLiteral("03:00PM"));
    // The elapsed column for 7 AM to 3 PM reads 8:00.
    QCOMPARE(model->data(model->index(0, 3)).toString(), QStringLiteral("8:00"));
    QCOMPARE(horvane::app::WidenHourWithHalf(QStringLiteral("10p"), true, true),
             QStringLiteral("10p"));
  }

  void aRefusedKeyIsAnswered() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(QString::fromLatin1(kClock24));
    fixture.Start();
    ChooseEmployee("ann");
    // On the 24-hour clock the letter x is refused: the text keeps only 08, one beep sounds and
    // the status bar shows the expected form.
    QTest::keyClicks(Find<QLineEdit>("StartTimeEdit"), "08x");
    QCOMPARE(Find<QLineEdit>("StartTimeEdit")->text(), QStringLiteral("08"));
    QCOMPARE(fixture.prompt.beeps, 1);
    QCOMPARE(MainForm->statusBar()->currentMessage(),
             QStringLiteral("Type the time as HH:MM, for example 17:30."));
    // A key the edit takes by itself costs no beep.
    QTest::keyClicks(Find<QLineEdit>("StartTimeEdit"), "30");
    // Digits the edit accepts are appended to give 0830, and the beep count stays at one.
    QCOMPARE(Find<QLineEdit>("StartTimeEdit")->text(), QStringLiteral("0830"));
    QCOMPARE(fixture.prompt.beeps, 1);
  }

  void captionMarksUnsavedChanges() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(QString::fromLatin1(kClock24));
    fixture.Start();
    QCOMPARE(ShownCaption(), QStringLiteral("Horvane"));
    ChooseEmployee("ann");
    EnterLine("0800", "1200");
    QCOMPARE(ShownCaption(), QStringLiteral("Horvane*"));
    const QString path = fixture.Root() + QStringLiteral("/week50.hvn");
    // The scripted prompt answers the save dialog by accepting it with this path.
    fixture.prompt.dialogAnswers = {{true, path.toStdString()}};
    Action("SaveMenu")->trigger();
    // After saving, the caption shows the file's name without its .hvn extension and without the
    // mark of unsaved changes.
    QCOMPARE(ShownCaption(), QStringLiteral("Horvane - week50"));
    EnterLine("1300", "1400");
    QCOMPARE(ShownCaption(), QStringLiteral("Horvane - week50*"));
    // A change the window did not make itself shows within a tick.
    MainForm->Dm().Modified = false;
    QTRY_COMPARE(ShownCaption(), QStringLiteral("Horvane - week50"));
  }
};

HORVANE_GUI_TEST_MAIN(FinishedWindowTest)
#include "FinishedWindowTest.moc"
