// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings dialog through its real buttons: OK writes and puts in force,
// Cancel asks and then either reloads the file or keeps the edits unwritten,
// and picked fonts are in force at once.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>
#include <QToolButton>
#include <functional>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/SettingsForm.h"
#include "settings/CurrentSettings.h"

using horvane::TMsgResult;
using horvane::app::MainForm;
using horvane::testing::InSettings;
using horvane::testing::SettingsDialog;
using horvane::testing::SaveScreenshot;
using horvane::testing::TGuiFixture;
using horvane::testing::Find;

namespace {

// Opens the settings dialog from the toolbar and runs `inside` while it is
// up; `inside` must close it.
void WithSettingsDialog(const std::function<void()>& inside) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    ran = true;
    // A failed check inside must not leave the dialog up.
    const auto closeAnyway = qScopeGuard([] {
      if (QDialog* open = SettingsDialog(); open && open->isVisible()) open->done(QDialog::Rejected);
    });
    QVERIFY(QTest::qWaitForWindowExposed(SettingsDialog()));
    inside();
  });
  QTest::mouseClick(MainForm->findChild<QToolButton*>("SettingsButton"), Qt::LeftButton);
  QVERIFY(ran);
  QVERIFY(SettingsDialog() == nullptr);
}

// Clicks `button` (a font button) and answers its font dialog with `font`.
void PickFont(QPushButton* button, const QFont& font, bool* monospacedOnly = nullptr) {
  QTimer::singleShot(0, [=] {
    QFontDialog* dialog = InSettings<QFontDialog>("FontDialog");
    QVERIFY(dialog->isVisible());
    if (monospacedOnly) *monospacedOnly = dialog->testOption(QFontDialog::MonospacedFonts);
    dialog->setCurrentFont(font);
    dialog->accept();
  });
  QTest::mouseClick(button, Qt::LeftButton);
}

QFont BigFixedFont() {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(14);
  font.setBold(true);
  return font;
}

}  // namespace

class SettingsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void okWritesTheDialogAndPutsItInForce() {
    TGuiFixture fixture;
    fixture.Start();
    WithSettingsDialog([&] {
      QCOMPARE(SettingsDialog()->windowTitle(), QStringLiteral("Settings"));
      QCOMPARE(InSettings<QComboBox>("RoundingCombo")->currentText(), QStringLiteral("No Rounding"));
      QCOMPARE(InSettings<QComboBox>("RoundingCombo")->count(), 9);
      QCOMPARE(InSettings<QComboBox>("RoundingCombo")->itemText(8), QStringLiteral("60 Minutes"));
      QVERIFY(InSettings<QCheckBox>("ShowHints")->isChecked());
      QVERIFY(InSettings<QPushButton>("OKButton")->isDefault());
      SaveScreenshot(SettingsDialog(), QStringLiteral("settings-dialog"));
      InSettings<QComboBox>("RoundingCombo")->setCurrentIndex(5);
      InSettings<QCheckBox>("ShowHints")->setChecked(false);
      QTest::mouseClick(InSettings<QPushButton>("OKButton"), Qt::LeftButton);
    });
    QVERIFY(fixture.ReadSettingsFile().contains(QStringLiteral("Rounding=5\r\n")));
    QVERIFY(fixture.ReadSettingsFile().contains(QStringLiteral("ToolTips=0\r\n")));
    QCOMPARE(horvane::app::MainForm->Settings().Rounding, 5);
    QVERIFY(Find<QLabel>("RoundingIndicator")->isVisible());
    QVERIFY(!horvane::app::ToolTipsEnabled());
  }

  void cancelYesReloadsTheFile() {
    TGuiFixture fixture;
    fixture.Start();
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    WithSettingsDialog([&] {
      InSettings<QComboBox>("RoundingCombo")->setCurrentIndex(5);
      QTest::mouseClick(InSettings<QPushButton>("CancelButton"), Qt::LeftButton);
    });
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{1});
    const horvane::TMessageBox& box = fixture.prompt.boxesShown[0];
    QCOMPARE(QString::fromStdString(box.text), QStringLiteral("Cancel Changes -- Are You Sure?"));
    QCOMPARE(QString::fromStdString(box.caption), QStringLiteral("Confirm Action"));
    QVERIFY(box.defaultButton == TMsgResult::No);
    QCOMPARE(horvane::app::MainForm->Settings().Rounding, 0);
    QVERIFY(Find<QLabel>("RoundingIndicator")->isHidden());
    QVERIFY(!QFile::exists(fixture.SettingsFile()));
  }

  void cancelNoKeepsEditsUnwrittenButPickedFontsInForce() {
    TGuiFixture fixture;
    fixture.Start();
    fixture.prompt.boxAnswers = {TMsgResult::No};
    WithSettingsDialog([&] {
      PickFont(InSettings<QPushButton>("FieldFontButton"), BigFixedFont());
      InSettings<QComboBox>("RoundingCombo")->setCurrentIndex(5);
      QTest::mouseClick(InSettings<QPushButton>("CancelButton"), Qt::LeftButton);
    });
    // The field font reached the entry controls at once; rounding did not.
    QCOMPARE(Find<QLineEdit>("StartTimeEdit")->font().pointSize(), 14);
    QVERIFY(Find<QLineEdit>("StartTimeEdit")->font().bold());
    QCOMPARE(Find<QComboBox>("EmployeeIDCombo")->font().pointSize(), 14);
    QVERIFY(Find<QLabel>("RoundingIndicator")->isHidden());
    QCOMPARE(horvane::app::MainForm->Settings().Rounding, 0);
    QCOMPARE(horvane::app::MainForm->Settings().FieldFont.Size, 14);
    QVERIFY(!QFile::exists(fixture.SettingsFile()));
    // The next toggle writes the settings in force: the picked font, and
    // none of the cancelled edits.
    QTest::mouseClick(MainForm->findChild<QToolButton*>("Clock24Button"), Qt::LeftButton);
    const QString file = fixture.ReadSettingsFile();
    QVERIFY2(file.contains(QStringLiteral("FieldFont=DejaVu Sans Mono:-2147483640:-19:2:14:B: \r\n")),
             qPrintable(file));
    QVERIFY2(file.contains(QStringLiteral("Rounding=0\r\n")), qPrintable(file));
    QCOMPARE(MainForm->Settings().Rounding, 0);
  }

  void captionFontWaitsForTheNextStart() {
    TGuiFixture fixture;
    fixture.Start();
    const QFont before = MainForm->font();
    WithSettingsDialog([&] {
      PickFont(InSettings<QPushButton>("CaptionFontButton"), BigFixedFont());
      QTest::mouseClick(InSettings<QPushButton>("OKButton"), Qt::LeftButton);
    });
    QCOMPARE(MainForm->font(), before);
    QCOMPARE(MainForm->Settings().CaptionFont.Size, 14);
    fixture.Stop();
    fixture.Start();
    QCOMPARE(MainForm->font().pointSize(), 14);
    QCOMPARE(Find<QLabel>("StartTimeLabel")->font().pointSize(), 14);
  }

  void printerFontDialogListsFixedPitchFacesOnly() {
    TGuiFixture fixture;
    fixture.Start();
    bool printerMonospaced = false;
    bool fieldMonospaced = true;
    WithSettingsDialog([&] {
      PickFont(InSettings<QPushButton>("PrinterFontButton"), BigFixedFont(), &printerMonospaced);
      PickFont(InSettings<QPushButton>("FieldFontButton"), BigFixedFont(), &fieldMonospaced);
      QTest::mouseClick(InSettings<QPushButton>("OKButton"), Qt::LeftButton);
    });
    QVERIFY(printerMonospaced);
    QVERIFY(!fieldMonospaced);
  }

  void unknownRoundingShowsNoRoundingAndCountsAsNone() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(QStringLiteral("[Settings]\r\nRounding=12\r\n"));
    fixture.Start();
    QVERIFY(Find<QLabel>("RoundingIndicator")->isHidden());
    WithSettingsDialog([&] {
      QCOMPARE(InSettings<QComboBox>("RoundingCombo")->currentText(), QStringLiteral("No Rounding"));
      // Closing by the close box asks nothing and writes nothing.
      SettingsDialog()->close();
    });
    // The value is said once, at the start, and the file is left as it is.
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{1});
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown[0].text),
             fixture.SettingsFile() +
                 QStringLiteral(": Rounding=12 is not a rounding (0 to 8); no rounding is used."));
    QVERIFY(fixture.ReadSettingsFile().contains(QStringLiteral("Rounding=12")));
  }

  void helpLeavesTheDialogOpenAndEscapeAsksAsCancel() {
    TGuiFixture fixture;
    fixture.Start();
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    WithSettingsDialog([&] {
      QTest::mouseClick(InSettings<QPushButton>("HelpButton"), Qt::LeftButton);
      QVERIFY(SettingsDialog()->isVisible());
      QTest::keyClick(SettingsDialog(), Qt::Key_Escape);
    });
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{1});
  }

  void statusBarShowsTheHintUnderTheMouse() {
    TGuiFixture fixture;
    fixture.Start();
    WithSettingsDialog([&] {
      // The mouse entering a control: the offscreen platform delivers the
      // cursor to the topmost window by its own rules, so the enter event
      // is sent as the window system would send it.
      const auto enter = [](QWidget* widget) {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(widget, &event);
      };
      enter(InSettings<QCheckBox>("ShowHints"));
      QCOMPARE(InSettings<QLabel>("StatusHint")->text(),
               QStringLiteral("Check here if you want tool-tip hints to appear."));
      // The long hint wraps in the status line, whole, or is cut at a word
      // with the whole text in its tool tip.
      enter(InSettings<QComboBox>("RoundingCombo"));
      const QString rounding = QStringLiteral(
          "If you want automatic rounding of entered times, select the rounding method here.");
      const QString shown = InSettings<QLabel>("StatusHint")->text();
      if (shown != rounding) {
        QVERIFY2(shown.endsWith(QStringLiteral("...")), qPrintable(shown));
        QVERIFY(rounding.startsWith(shown.chopped(3) + u' '));
        QCOMPARE(InSettings<QLabel>("StatusHint")->toolTip(), rounding);
      }
      const QFontMetrics metrics = InSettings<QLabel>("StatusHint")->fontMetrics();
      QVERIFY(metrics.boundingRect(InSettings<QLabel>("StatusHint")->contentsRect(),
                                   Qt::TextWordWrap, shown)
                  .height() <= InSettings<QLabel>("StatusHint")->contentsRect().height());
      horvane::testing::SaveScreenshot(SettingsDialog(), QStringLiteral("settings-status-hint"));
      QCOMPARE(InSettings<QComboBox>("RoundingCombo")->toolTip(), QStringLiteral("Rounding"));
      SettingsDialog()->close();
    });
  }
};

HORVANE_GUI_TEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
