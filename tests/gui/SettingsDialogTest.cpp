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
using horvane::app::SettingsForm;
using horvane::testing::SaveScreenshot;
using horvane::testing::TGuiFixture;

namespace {

// Opens the settings dialog from the toolbar and runs `inside` while it is
// up; `inside` must close it.
void WithSettingsDialog(const std::function<void()>& inside) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    ran = true;
    // A failed check inside must not leave the dialog up.
    const auto closeAnyway = qScopeGuard([] {
      if (SettingsForm->isVisible()) SettingsForm->done(QDialog::Rejected);
    });
    QVERIFY(QTest::qWaitForWindowExposed(SettingsForm));
    inside();
  });
  QTest::mouseClick(MainForm->findChild<QToolButton*>("SettingsButton"), Qt::LeftButton);
  QVERIFY(ran);
  QVERIFY(!SettingsForm->isVisible());
}

// Clicks `button` (a font button) and answers its font dialog with `font`.
void PickFont(QPushButton* button, const QFont& font, bool* monospacedOnly = nullptr) {
  QTimer::singleShot(0, [=] {
    QFontDialog* dialog = SettingsForm->FontDialog;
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
      QCOMPARE(SettingsForm->windowTitle(), QStringLiteral("Settings"));
      QCOMPARE(SettingsForm->RoundingCombo->currentText(), QStringLiteral("No Rounding"));
      QCOMPARE(SettingsForm->RoundingCombo->count(), 9);
      QCOMPARE(SettingsForm->RoundingCombo->itemText(8), QStringLiteral("60 Minutes"));
      QVERIFY(SettingsForm->ShowHints->isChecked());
      QVERIFY(SettingsForm->OKButton->isDefault());
      SaveScreenshot(SettingsForm, QStringLiteral("settings-dialog"));
      SettingsForm->RoundingCombo->setCurrentIndex(5);
      SettingsForm->ShowHints->setChecked(false);
      QTest::mouseClick(SettingsForm->OKButton, Qt::LeftButton);
    });
    QVERIFY(fixture.ReadSettingsFile().contains(QStringLiteral("Rounding=5\r\n")));
    QVERIFY(fixture.ReadSettingsFile().contains(QStringLiteral("ToolTips=0\r\n")));
    QCOMPARE(horvane::CurrentSettings().Rounding, 5);
    QVERIFY(MainForm->RoundingIndicator->isVisible());
    QVERIFY(!horvane::app::ToolTipsEnabled());
  }

  void cancelYesReloadsTheFile() {
    TGuiFixture fixture;
    fixture.Start();
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    WithSettingsDialog([&] {
      SettingsForm->RoundingCombo->setCurrentIndex(5);
      QTest::mouseClick(SettingsForm->CancelButton, Qt::LeftButton);
    });
    QCOMPARE(fixture.prompt.boxesShown.size(), size_t{1});
    const horvane::TMessageBox& box = fixture.prompt.boxesShown[0];
    QCOMPARE(QString::fromStdString(box.text), QStringLiteral("Cancel Changes -- Are You Sure?"));
    QCOMPARE(QString::fromStdString(box.caption), QStringLiteral("Confirm Action"));
    QVERIFY(box.defaultButton == TMsgResult::No);
    QCOMPARE(SettingsForm->RoundingCombo->currentIndex(), 0);
    QCOMPARE(horvane::CurrentSettings().Rounding, 0);
    QVERIFY(MainForm->RoundingIndicator->isHidden());
    QVERIFY(!QFile::exists(fixture.SettingsFile()));
  }

  void cancelNoKeepsEditsUnwrittenButPickedFontsInForce() {
    TGuiFixture fixture;
    fixture.Start();
    fixture.prompt.boxAnswers = {TMsgResult::No};
    WithSettingsDialog([&] {
      PickFont(SettingsForm->FieldFontButton, BigFixedFont());
      SettingsForm->RoundingCombo->setCurrentIndex(5);
      QTest::mouseClick(SettingsForm->CancelButton, Qt::LeftButton);
    });
    // The field font reached the entry controls at once; rounding did not.
    QCOMPARE(MainForm->StartTimeEdit->font().pointSize(), 14);
    QVERIFY(MainForm->StartTimeEdit->font().bold());
    QCOMPARE(MainForm->EmployeeIDCombo->font().pointSize(), 14);
    QVERIFY(MainForm->RoundingIndicator->isHidden());
    QCOMPARE(horvane::CurrentSettings().Rounding, 0);
    QCOMPARE(horvane::CurrentSettings().FieldFont.Size, 14);
    QVERIFY(!QFile::exists(fixture.SettingsFile()));
    // The next toggle writes what the dialog holds, the kept edits included.
    QTest::mouseClick(MainForm->findChild<QToolButton*>("Clock24Button"), Qt::LeftButton);
    const QString file = fixture.ReadSettingsFile();
    QVERIFY2(file.contains(QStringLiteral("FieldFont=DejaVu Sans Mono:-2147483640:-19:2:14:B: \r\n")),
             qPrintable(file));
    QVERIFY(file.contains(QStringLiteral("Rounding=5\r\n")));
  }

  void captionFontWaitsForTheNextStart() {
    TGuiFixture fixture;
    fixture.Start();
    const QFont before = MainForm->font();
    WithSettingsDialog([&] {
      PickFont(SettingsForm->CaptionFontButton, BigFixedFont());
      QTest::mouseClick(SettingsForm->OKButton, Qt::LeftButton);
    });
    QCOMPARE(MainForm->font(), before);
    QCOMPARE(SettingsForm->CaptionFontButton->font().pointSize(), 14);
    fixture.Stop();
    fixture.Start();
    QCOMPARE(MainForm->font().pointSize(), 14);
    QCOMPARE(MainForm->StartTimeLabel->font().pointSize(), 14);
  }

  void printerFontDialogListsFixedPitchFacesOnly() {
    TGuiFixture fixture;
    fixture.Start();
    bool printerMonospaced = false;
    bool fieldMonospaced = true;
    WithSettingsDialog([&] {
      PickFont(SettingsForm->PrinterFontButton, BigFixedFont(), &printerMonospaced);
      PickFont(SettingsForm->FieldFontButton, BigFixedFont(), &fieldMonospaced);
      QTest::mouseClick(SettingsForm->OKButton, Qt::LeftButton);
    });
    QVERIFY(printerMonospaced);
    QVERIFY(!fieldMonospaced);
    QVERIFY(!SettingsForm->FontDialog->testOption(QFontDialog::MonospacedFonts));
  }

  void unknownRoundingShowsNoRoundingAndCountsAsNone() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(QStringLiteral("[Settings]\r\nRounding=12\r\n"));
    fixture.Start();
    QVERIFY(MainForm->RoundingIndicator->isHidden());
    WithSettingsDialog([&] {
      QCOMPARE(SettingsForm->RoundingCombo->currentText(), QStringLiteral("No Rounding"));
      // Closing by the close box asks nothing and writes nothing.
      SettingsForm->close();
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
      QTest::mouseClick(SettingsForm->HelpButton, Qt::LeftButton);
      QVERIFY(SettingsForm->isVisible());
      QTest::keyClick(SettingsForm, Qt::Key_Escape);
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
      enter(SettingsForm->ShowHints);
      QCOMPARE(SettingsForm->StatusHint->text(),
               QStringLiteral("Check here if you want tool-tip hints to appear."));
      // The long hint wraps in the status line, whole, or is cut at a word
      // with the whole text in its tool tip.
      enter(SettingsForm->RoundingCombo);
      const QString rounding = QStringLiteral(
          "If you want automatic rounding of entered times, select the rounding method here.");
      const QString shown = SettingsForm->StatusHint->text();
      if (shown != rounding) {
        QVERIFY2(shown.endsWith(QStringLiteral("...")), qPrintable(shown));
        QVERIFY(rounding.startsWith(shown.chopped(3) + u' '));
        QCOMPARE(SettingsForm->StatusHint->toolTip(), rounding);
      }
      const QFontMetrics metrics = SettingsForm->StatusHint->fontMetrics();
      QVERIFY(metrics.boundingRect(SettingsForm->StatusHint->contentsRect(),
                                   Qt::TextWordWrap, shown)
                  .height() <= SettingsForm->StatusHint->contentsRect().height());
      horvane::testing::SaveScreenshot(SettingsForm, QStringLiteral("settings-status-hint"));
      QCOMPARE(SettingsForm->RoundingCombo->toolTip(), QStringLiteral("Rounding"));
      SettingsForm->close();
    });
  }
};

HORVANE_GUI_TEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
