// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The about box and the web links: the link label blue while pressed and
// a page opened only by a click on it, a box made afresh for each showing,
// and the Help menu's pages. A URL handler of the test's own stands in for
// the browser.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "GuiFixture.h"
#include "app/AboutBox.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "shell/WebLinks.h"

using horvane::app::MainForm;
using horvane::app::TAboutBox;
using horvane::testing::TGuiFixture;
using horvane::testing::Action;

// Stands in for the browser and records every URL handed to QDesktopServices. Open must be a slot
// because setUrlHandler calls it by name.
class TUrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened << url; }
};

namespace {

QColor TextColor(const QLabel* label) {
  return label->palette().color(QPalette::WindowText);
}

}  // namespace

class AboutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Both schemes are routed here so every page opens into recorder_ whatever scheme its URL
    // uses.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder_, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder_, "Open");
  }
  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  }
  // recorder_ lives for the whole run, so each test starts with an empty list.
  void init() { recorder_.opened.clear(); }

  void linkLabelIsBlueWhilePressedAndOpensOnlyOnAClickOnIt() {
    TAboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QLabel* link = box.URLLabel;
    QCOMPARE(link->text(), QStringLiteral("www.horvane.example.com"));
    // Green is the label's resting colour; blue shows only while it is pressed.
    const QColor green(0x00, 0x80, 0x00);
    QCOMPARE(TextColor(link), green);
    QVERIFY(link->font().bold() && link->font().underline());

    // Pressed, then released away from the label: colour back, no page.
    QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
    QCOMPARE(TextColor(link), QColor(Qt::blue));
    // Releasing 40 pixels past the bottom-right corner, outside the label, must cancel the click.
    QTest::mouseRelease(link, Qt::LeftButton, {}, link->rect().bottomRight() + QPoint(40, 40));
    QCOMPARE(TextColor(link), green);
    QVERIFY(recorder_.opened.isEmpty());

    // A click on it opens the home page once.
    QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
    QCOMPARE(TextColor(link), QColor(Qt::blue));
    QTest::mouseRelease(link, Qt::LeftButton, {}, link->rect().center());
    QCOMPARE(TextColor(link), green);
    // Exactly one URL recorded, and it is the home page.
    QCOMPARE(recorder_.opened, QList<QUrl>{horvane::shell::HomePageUrl()});

    QTest::mouseClick(box.SupportButton, Qt::LeftButton);
    QCOMPARE(recorder_.opened.size(), 2);
    QCOMPARE(recorder_.opened.last(), horvane::shell::SupportPageUrl());
    horvane::testing::SaveScreenshot(&box, QStringLiteral("about-box"));
  }

  // The licence line joins the fixed-size box: every text stays whole, none
  // is squeezed, and the buttons stay below them all.
  void everyTextFitsTheBoxWithTheLicenceLine() {
    TAboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.LicenseLabel->text(),
             QStringLiteral("Free software under the GNU General Public License, version 3 or later."));
    QCOMPARE(box.NoticeLabel->text(),
             QStringLiteral("Copyright \u00a9 Horvane Time Systems. All rights reserved."));
    QCOMPARE(box.MakerNameLabel->text(), QStringLiteral("Horvane Time Systems"));
    // contentsRect leaves out the panel's frame, so every label must lie inside the framed area.
    const QRect panel = box.Panel->contentsRect();
    for (const QLabel* label : {box.MakerNameLabel, box.MakerStreetLabel, box.MakerCityLabel,
                                box.URLLabel, box.ProgramInfo, box.NoticeLabel, box.LicenseLabel}) {
      const QString name = label->objectName();
      QVERIFY2(label->isVisible(), qPrintable(name));
      QVERIFY2(panel.contains(label->geometry()), qPrintable(name));
      // A width below the text's advance would clip the text, and a height below one line would
      // squeeze it.
      QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
               qPrintable(name));
      QVERIFY2(label->height() >= label->fontMetrics().height(), qPrintable(name));
      QVERIFY2(label->geometry().bottom() < box.SupportButton->geometry().top(), qPrintable(name));
    }
    QVERIFY(box.NoticeLabel->geometry().bottom() <= box.LicenseLabel->geometry().top());
  }

  void eachShowingIsAFreshBoxThatCloseEnds() {
    TGuiFixture fixture;
    fixture.Start();
    for (int showing = 1; showing <= 2; ++showing) {
      QPointer<TAboutBox> shown;
      bool seen = false;
      // The About action runs the box modally, so trigger does not return until the box closes.
      // The zero-delay timer fires inside that modal loop to inspect and close it.
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        // If a QVERIFY returns early the box is still rejected; otherwise trigger would never
        // return.
        const auto closeAnyway = qScopeGuard([box] {
          if (box && box->isVisible()) box->reject();
        });
        QVERIFY(box);
        shown = box;
        seen = true;
        // The property is set on the box object, so a box kept and shown again would still carry
        // it the second time.
        QVERIFY2(!box->property("shownBefore").isValid(), "a box from an earlier showing");
        box->setProperty("shownBefore", true);
        QCOMPARE(box->windowTitle(), QStringLiteral("Horvane"));
        QCOMPARE(box->size(), QSize(480, 360));
        // Equal minimum and maximum sizes make the box fixed in size.
        QCOMPARE(box->minimumSize(), box->maximumSize());
        QCOMPARE(box->ProgramInfo->text(), QStringLiteral("Horvane Version 2.50"));
        QCOMPARE(box->LogoImage->size(), QSize(325, 129));
        QVERIFY(!box->LogoImage->pixmap().isNull());
        QCOMPARE(box->SupportButton->text(), QStringLiteral("Tech Support"));
        QTest::mouseClick(box->CloseButton, Qt::LeftButton);
      });
      Action("About")->trigger();
      // seen proves the timer ran inside the modal loop and found the box.
      QVERIFY(seen);
      QVERIFY(!QApplication::activeModalWidget());
      // Gone as soon as it closed.
      QVERIFY(shown.isNull());
    }
    QVERIFY(recorder_.opened.isEmpty());
  }

  void helpMenuOpensTheMakersPages() {
    TGuiFixture fixture;
    fixture.Start();
    // These are the Help menu actions' object names; each opens one page through the recorder.
    Action("TechSupport1")->trigger();
    Action("VisitOurWebsite1")->trigger();
    QCOMPARE(recorder_.opened,
             (QList<QUrl>{horvane::shell::SupportPageUrl(), horvane::shell::HomePageUrl()}));
  }

 private:
  TUrlRecorder recorder_;
};

HORVANE_GUI_TEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
