// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Pay in the window, by the operator's keys: rates and rules set through
// their dialogs, the pay boxes against hand-computed hours and cents after
// each post, edit and delete, and what Escape and a refused value leave.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "data/PayBlob.h"
#include "data/PayRules.h"
#include "shell/HelpRouter.h"
#include "shell/HelpWindow.h"

using horvane::TMsgResult;
using horvane::TPayData;
using horvane::TPayRules;
using horvane::app::MainForm;
using horvane::shell::HelpWindow;
using horvane::testing::ChooseEmployee;
using horvane::testing::ChooseMenuEntry;
using horvane::testing::EnterLine;
using horvane::testing::Find;
using horvane::testing::GridCell;
using horvane::testing::GridRows;
using horvane::testing::kClock24;
using horvane::testing::TGuiFixture;

namespace {

// Opens the dialog named `name` with `open` and runs `inside` on it while
// it is up; `inside` must close it.
void WithDialog(const char* name, const std::function<void()>& open,
                const std::function<void(QDialog*)>& inside) {
  bool ran = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = MainForm->findChild<QDialog*>(QString::fromLatin1(name));
    if (dialog == nullptr || !dialog->isVisible()) return;
    poll.stop();
    ran = true;
    // A failed check inside must not leave the dialog up.
    const auto closeAnyway = qScopeGuard([dialog] {
      if (dialog->isVisible()) dialog->done(QDialog::Rejected);
    });
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    inside(dialog);
  });
  poll.start();
  open();
  poll.stop();
  QVERIFY(ran);
  QVERIFY(MainForm->findChild<QDialog*>(QString::fromLatin1(name)) == nullptr);
  // The desktop gives the window back its keys; the offscreen one must be
  // asked.
  MainForm->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(MainForm));
}

void PayRates(const std::function<void(QDialog*)>& inside) {
  WithDialog(
      "PayRatesForm", [] { ChooseMenuEntry("PayRatesMenu"); }, inside);
}

void PayRules(const std::function<void(QDialog*)>& inside) {
  WithDialog(
      "PayRulesForm", [] { ChooseMenuEntry("PayRulesMenu"); }, inside);
}

// Keys into whatever holds the focus in `dialog`; what a key posts (a
// table cell closes after the key) is done before the next.
void Key(QDialog* dialog, Qt::Key key) {
  QTest::keyClick(dialog->focusWidget(), key);
  QCoreApplication::processEvents();
}
void Type(QDialog* dialog, const char* text) {
  for (const char* c = text; *c != '\0'; ++c) QTest::keyClick(dialog->focusWidget(), *c);
}

template <class T>
T* In(QDialog* dialog, const char* name) {
  auto* widget = dialog->findChild<T*>(QString::fromLatin1(name));
  if (widget == nullptr) qFatal("The dialog has no widget named %s", name);
  return widget;
}

struct TPayShown {
  QString Regular, Overtime, Breaks, Gross, BatchGross;
  bool operator==(const TPayShown&) const = default;
};

TPayShown PayShown() {
  return {Find<QLineEdit>("PayRegularEdit")->text(), Find<QLineEdit>("PayOvertimeEdit")->text(),
          Find<QLineEdit>("PayBreaksEdit")->text(), Find<QLineEdit>("PayGrossEdit")->text(),
          Find<QLineEdit>("BatchGrossEdit")->text()};
}

// How QCOMPARE prints the boxes when they differ.
char* toString(const TPayShown& shown) {
  return QTest::toString(
      QStringList{shown.Regular, shown.Overtime, shown.Breaks, shown.Gross, shown.BatchGross}.join(
          u" | "));
}

bool PayBoxesShown() {
  return Find<QLineEdit>("PayGrossEdit")->isVisible();
}

// The grid row whose start time reads `start`; -1 when there is none.
int RowStartingAt(const QString& start) {
  for (int row = 0; row < GridRows(); ++row) {
    for (int column = 0; column < 4; ++column) {
      if (GridCell(row, column) == start) return row;
    }
  }
  return -1;
}

void ClickRow(int row, bool twice = false) {
  QTableView* grid = Find<QTableView>("TrxGrid");
  const QRect cell = grid->visualRect(grid->model()->index(row, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  if (twice) QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Money in the United States' format, whatever the machine's locale.
class TUsLocale {
 public:
  TUsLocale() : kept_(QLocale()) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  ~TUsLocale() { QLocale::setDefault(kept_); }

 private:
  QLocale kept_;
};

}  // namespace

class PayWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void ratesAndRulesFromTheKeyboardShowTheCardsPay() {
    const TUsLocale us;
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("ANN");
    EnterLine("0800", "1700");
    EnterLine("1800", "2000");
    ChooseEmployee("BOB");
    EnterLine("0900", "1900");
    // No rate, no pay boxes.
    QVERIFY(!PayBoxesShown());
    const QString path = fixture.Root() + QStringLiteral("/pay.hvn");
    fixture.prompt.dialogAnswers = {{true, path.toStdString()}};
    QTest::keyClick(MainForm, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!MainForm->Dm().Modified);

    // Typed, then Escape: nothing changes, nothing is marked.
    PayRates([](QDialog* dialog) {
      auto* table = In<QTableWidget>(dialog, "PayRatesTable");
      QCOMPARE(table->rowCount(), 2);
      Type(dialog, "99");
      Key(dialog, Qt::Key_Return);
      QCOMPARE(table->item(0, 0)->text(), QStringLiteral("99"));
      Key(dialog, Qt::Key_Escape);
    });
    QVERIFY(MainForm->Session().Pay == TPayData());
    QVERIFY(!MainForm->Dm().Modified);
    QVERIFY(!MainForm->isWindowModified());
    QVERIFY(!PayBoxesShown());

    // ANN's rate typed over the cell, Tab on to BOB's, his typed, Enter to
    // close the cell and Enter for OK.
    PayRates([](QDialog* dialog) {
      auto* table = In<QTableWidget>(dialog, "PayRatesTable");
      QCOMPARE(table->verticalHeaderItem(0)->text(), QStringLiteral("ANN"));
      QCOMPARE(table->verticalHeaderItem(1)->text(), QStringLiteral("BOB"));
      Type(dialog, "18.50");
      Key(dialog, Qt::Key_Tab);
      Type(dialog, "20");
      Key(dialog, Qt::Key_Return);
      QCOMPARE(table->item(1, 0)->text(), QStringLiteral("20"));
      horvane::testing::SaveScreenshot(dialog, QStringLiteral("pay-rates-dialog"));
      Key(dialog, Qt::Key_Return);
    });
    const std::map<std::string, std::int64_t> rates = {{"ANN", 1850}, {"BOB", 2000}};
    QVERIFY(MainForm->Session().Pay.Rates() == rates);
    QVERIFY(MainForm->Dm().Modified);
    QVERIFY(MainForm->isWindowModified());
    QVERIFY(PayBoxesShown());
    // BOB, 10 hours at 20.00; ANN 11 hours at 18.50 = 203.50.
    QCOMPARE(PayShown(), (TPayShown{"10:00", ":00", ":00", "$200.00", "$403.50"}));

    // A 30-minute break after 6 hours, daily overtime above 8, at 1.5.
    PayRules([](QDialog* dialog) {
      QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("BreakRuleCheck"));
      QVERIFY(!In<QLineEdit>(dialog, "BreakAfterEdit")->isEnabled());
      Key(dialog, Qt::Key_Space);
      Key(dialog, Qt::Key_Tab);
      Type(dialog, "6");
      Key(dialog, Qt::Key_Tab);
      Type(dialog, "30");
      Key(dialog, Qt::Key_Tab);
      Key(dialog, Qt::Key_Space);
      Key(dialog, Qt::Key_Tab);
      Type(dialog, "8");
      // Weekly overtime, turned on, offers 40 hours; turned off again.
      Key(dialog, Qt::Key_Tab);
      Key(dialog, Qt::Key_Space);
      QCOMPARE(In<QLineEdit>(dialog, "PeriodOvertimeEdit")->text(), QStringLiteral("40"));
      Key(dialog, Qt::Key_Space);
      QCOMPARE(In<QLineEdit>(dialog, "MultiplierEdit")->text(), QStringLiteral("1.5"));
      horvane::testing::SaveScreenshot(dialog, QStringLiteral("pay-rules-dialog"));
      Key(dialog, Qt::Key_Return);
    });
    TPayRules expected;
    expected.BreakRule = true;
    expected.BreakAfterMinutes = 6 * 60;
    expected.BreakUnpaidMinutes = 30;
    expected.DailyOvertime = true;
    expected.DailyOvertimeMinutes = 8 * 60;
    QVERIFY(MainForm->Session().Pay.Rules() == expected);
    // BOB's 10 hours: 30 minutes unpaid, 1:30 over 8 paid at 1.5:
    // 8 x 20.00 + 1.5 x 20.00 x 1.5 = 205.00.
    // ANN's 9 and 2 hours: 8 + 2 regular, :30 over: 10 x 18.50 = 185.00
    // and 0.5 x 18.50 x 1.5 = 13.875, half up 13.88: 198.88.
    QCOMPARE(PayShown(), (TPayShown{"8:00", "1:30", ":30", "$205.00", "$403.88"}));
    horvane::testing::SaveScreenshot(MainForm, QStringLiteral("window-pay"));
    ChooseEmployee("ANN");
    QCOMPARE(PayShown(), (TPayShown{"10:00", ":30", ":30", "$198.88", "$403.88"}));

    // ANN's 18:00 line edited to end at 21:00: 11 hours regular,
    // 203.50 + 13.88 = 217.38.
    const int evening = RowStartingAt(QStringLiteral("18:00"));
    QVERIFY(evening >= 0);
    ClickRow(evening, true);
    QLineEdit* start = Find<QLineEdit>("StartTimeEdit");
    QLineEdit* stop = Find<QLineEdit>("StopTimeEdit");
    QTRY_COMPARE(start->text(), QStringLiteral("18:00"));
    QTest::keyClicks(start, QStringLiteral("1800"));
    QTest::keyClick(start, Qt::Key_Return);
    QTest::keyClicks(stop, QStringLiteral("2100"));
    QTest::keyClick(stop, Qt::Key_Return);
    QCOMPARE(PayShown(), (TPayShown{"11:00", ":30", ":30", "$217.38", "$422.38"}));

    // Her 9-hour line deleted: 3 hours at 18.50 = 55.50.
    const int day = RowStartingAt(QStringLiteral("08:00"));
    QVERIFY(day >= 0);
    ClickRow(day);
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    QTest::keyClick(Find<QTableView>("TrxGrid"), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(GridRows(), 1);
    QCOMPARE(PayShown(), (TPayShown{"3:00", ":00", ":00", "$55.50", "$260.50"}));

    // Undone, the card and its pay are back.
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(PayShown(), (TPayShown{"11:00", ":30", ":30", "$217.38", "$422.38"}));
    // The edit undone too: the cards are those saved, the pay data are not.
    QTest::keyClick(start, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(PayShown(), (TPayShown{"10:00", ":30", ":30", "$198.88", "$403.88"}));
    QVERIFY(MainForm->Dm().Modified);
    QVERIFY(MainForm->isWindowModified());

    // Hundredths as the result units: the hours follow, the money stays.
    QTest::mouseClick(horvane::testing::ToolButton("ResultUnits100thsButton"), Qt::LeftButton);
    QCOMPARE(PayShown(), (TPayShown{"10.00", ".50", ".50", "$198.88", "$403.88"}));

    // Saved and opened again: the rates and rules come back with the
    // cards, and so do the boxes.
    fixture.prompt.dialogAnswers = {{true, path.toStdString()}};
    QTest::keyClick(MainForm, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!MainForm->Dm().Modified);
    const TPayData saved = MainForm->Session().Pay;
    MainForm->Session().Pay = TPayData();
    fixture.prompt.dialogAnswers = {{true, path.toStdString()}};
    QTest::keyClick(MainForm, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(MainForm->Session().Pay == saved);
    QVERIFY(PayBoxesShown());
    QCOMPARE(Find<QLineEdit>("BatchGrossEdit")->text(), QStringLiteral("$403.88"));

    // The PDF of the report carries the pay lines and the summary.
    const QString pdf = fixture.Root() + QStringLiteral("/pay.pdf");
    fixture.prompt.dialogAnswers = {{true, pdf.toStdString()}};
    horvane::testing::Action("ExportPdfMenu")->trigger();
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(reader.waitForFinished(60000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    for (const char* shown :
         {"Gross Pay", "$198.88", "$205.00", "Payroll Summary", "Batch Total", "$403.88"}) {
      QVERIFY2(text.contains(QString::fromLatin1(shown)), shown);
    }
    fixture.Stop();
  }

  void refusedValuesSayWhyAndKeepTheDialog() {
    const TUsLocale us;
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("ANN");
    EnterLine("0800", "1200");
    PayRates([&](QDialog* dialog) {
      auto* table = In<QTableWidget>(dialog, "PayRatesTable");
      Type(dialog, "18.505");
      Key(dialog, Qt::Key_Return);
      Key(dialog, Qt::Key_Return);
      QVERIFY(dialog->isVisible());
      QCOMPARE(fixture.prompt.boxesShown.size(), std::size_t{1});
      const QString said = QString::fromStdString(fixture.prompt.boxesShown[0].text);
      QVERIFY2(said.contains(QStringLiteral("ANN")), qPrintable(said));
      QCOMPARE(table->item(0, 0)->text(), QStringLiteral("18.505"));
      QCOMPARE(table->currentRow(), 0);
      Type(dialog, "12.5");
      Key(dialog, Qt::Key_Return);
      Key(dialog, Qt::Key_Return);
    });
    QCOMPARE(MainForm->Session().Pay.RateOf("ANN"), std::optional<std::int64_t>(1250));
    // 4 hours at 12.50.
    QCOMPARE(PayShown(), (TPayShown{"4:00", ":00", ":00", "$50.00", "$50.00"}));

    const TPayRules before = MainForm->Session().Pay.Rules();
    PayRules([&](QDialog* dialog) {
      // Past the check boxes (their hours are off) to the multiplier.
      for (int i = 0; i < 3; ++i) Key(dialog, Qt::Key_Tab);
      QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("MultiplierEdit"));
      Type(dialog, "1.2345");
      Key(dialog, Qt::Key_Return);
      QVERIFY(dialog->isVisible());
      QCOMPARE(fixture.prompt.boxesShown.size(), std::size_t{2});
      QCOMPARE(In<QLineEdit>(dialog, "MultiplierEdit")->text(), QStringLiteral("1.2345"));
      QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("MultiplierEdit"));
      // Help shows the pay page beside the dialog.
      QTest::mouseClick(In<QPushButton>(dialog, "HelpButton"), Qt::LeftButton);
      QVERIFY(HelpWindow() && HelpWindow()->isVisible());
      QCOMPARE(HelpWindow()->CurrentPage(), QStringLiteral("pay.html"));
      QVERIFY(dialog->isVisible());
      dialog->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(dialog));
      In<QLineEdit>(dialog, "MultiplierEdit")->setFocus();
      Key(dialog, Qt::Key_Escape);
    });
    QVERIFY(MainForm->Session().Pay.Rules() == before);
    fixture.Stop();
  }

  void unreadablePayDataAreSaidAndSurviveTheDialogs() {
    const TUsLocale us;
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("ANN");
    EnterLine("0800", "1200");
    MainForm->Session().Pay.SetRate("ANN", 1850);
    const QString path = fixture.Root() + QStringLiteral("/pay.hvn");
    fixture.prompt.dialogAnswers = {{true, path.toStdString()}};
    QTest::keyClick(MainForm, Qt::Key_S, Qt::ControlModifier);
    // The pay lines of a later version this program cannot read.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const qsizetype at = bytes.indexOf("HorvanePay=1");
    QVERIFY(at >= 0);
    bytes[at + 11] = '9';
    const QString damaged = fixture.Root() + QStringLiteral("/damaged.hvn");
    QFile out(damaged);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    fixture.prompt.dialogAnswers = {{true, damaged.toStdString()}};
    QTest::keyClick(MainForm, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(fixture.prompt.boxesShown.size(), std::size_t{1});
    QCOMPARE(fixture.prompt.boxesShown[0].text, std::string(horvane::kUnreadablePayMessage));
    QCOMPARE(GridRows(), 0);
    ChooseEmployee("ANN");
    QCOMPARE(GridRows(), 1);
    QVERIFY(!PayBoxesShown());
    // Looked at and closed unchanged, by OK and by Escape: still the bytes
    // that were read.
    PayRates([](QDialog* dialog) { Key(dialog, Qt::Key_Return); });
    PayRules([](QDialog* dialog) { Key(dialog, Qt::Key_Escape); });
    PayRules([](QDialog* dialog) { Key(dialog, Qt::Key_Return); });
    QVERIFY(!MainForm->Dm().Modified);
    const QString again = fixture.Root() + QStringLiteral("/again.hvn");
    fixture.prompt.dialogAnswers = {{true, again.toStdString()}};
    QTest::keyClick(MainForm, Qt::Key_S, Qt::ControlModifier);
    QFile saved(again);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("HorvanePay=9"));
    fixture.Stop();
  }
};

HORVANE_GUI_TEST_MAIN(PayWindowTest)
#include "PayWindowTest.moc"
