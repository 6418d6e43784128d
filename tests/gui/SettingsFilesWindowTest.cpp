// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings files around the window: a value the document check would
// refuse, a settings folder that cannot be written, and a pipe where a
// settings file should be. None of them may stop the window, cost a
// document or a recovery document, or make the window save a document its
// own Open would refuse; each is said once.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QToolButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "recovery/RecoveryFolder.h"
#include "settings/CurrentSettings.h"
#include "settings/FontText.h"
#include "settings/UserSettings.h"

using horvane::TFileDialogResult;
using horvane::app::MainForm;
using horvane::testing::ChooseEmployee;
using horvane::testing::EnterLine;
using horvane::testing::TGuiFixture;
using horvane::testing::ToolButton;

namespace {

const QString kLoadMessage = QStringLiteral(
    "Error while attempting to load data file. Data file is corrupt or not a Horvane data file.  "
    "File was not loaded.");

int RunCli(const QStringList& arguments, QString* output = nullptr) {
  QProcess cli;
  cli.start(QStringLiteral(HORVANE_CLI), arguments);
  if (!cli.waitForFinished(60000)) return -1;
  if (output) *output = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
  return cli.exitCode();
}

void ImportDocument(const QString& csv, const QString& path) {
  QFile file(path + QStringLiteral(".csv"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(csv.toUtf8());
  file.close();
  QCOMPARE(RunCli({"import", file.fileName(), "-o", path, "--clock", "24"}), 0);
}

QStringList BoxTexts(const TGuiFixture& fixture) {
  QStringList texts;
  for (const auto& box : fixture.prompt.boxesShown) texts << QString::fromStdString(box.text);
  return texts;
}

QStringList RecoveryDocuments() {
  return QDir(QString::fromStdString(horvane::recovery::RecoveryFolder()))
      .entryList({QStringLiteral("*.recovery")}, QDir::Files);
}

// A folder this process cannot write to. Permission bits do it for a
// normal user; root passes them, so for root the file system's immutable
// flag does it where the file system has one. Writable() tells whether
// either held.
class TUnwritableFolder {
 public:
  explicit TUnwritableFolder(const QString& folder) : folder_(folder.toStdString()) {
    ::chmod(folder_.c_str(), 0555);
    if (!Writable()) return;
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
  }
  ~TUnwritableFolder() {
    if (immutable_) {
      const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
    ::chmod(folder_.c_str(), 0755);
  }
  TUnwritableFolder(const TUnwritableFolder&) = delete;
  TUnwritableFolder& operator=(const TUnwritableFolder&) = delete;

  bool Writable() const {
    const std::string probe = folder_ + "/.probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }

 private:
  std::string folder_;
  bool immutable_ = false;
};

}  // namespace

class SettingsFilesWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void aSettingTheCheckRefusesIsSaidOnceAndNeverSaved_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("said");
    QTest::newRow("rounding 99") << "Rounding=99"
                                 << "Rounding=99 is not a rounding (0 to 8); no rounding is used.";
    QTest::newRow("rounding -1") << "Rounding=-1"
                                 << "Rounding=-1 is not a rounding (0 to 8); no rounding is used.";
    QTest::newRow("clock in words") << "Clock24=true"
                                    << "Clock24=true is not a number; the 12-hour clock is used.";
    QTest::newRow("tool tips in words")
        << "ToolTips=yes"
        << "ToolTips=yes is not a number; tool-tip hints are shown.";
    QTest::newRow("a tab in a font")
        << "FieldFont=MS Sans\tSerif:-2147483640:-11:0:8: : "
        << "FieldFont=MS Sans\\x09Serif:-2147483640:-11:0:8: : holds a control character; the "
           "standard font is used.";
    QTest::newRow("a font of 10000 points")
        << "CaptionFont=Arial:-2147483640:-13333:0:10000: : "
        << "CaptionFont=Arial:-2147483640:-13333:0:10000: : has a size of 10000 points, not 4 to "
           "96; the standard font is used.";
  }

  void aSettingTheCheckRefusesIsSaidOnceAndNeverSaved() {
    QFETCH(QString, line);
    QFETCH(QString, said);
    TGuiFixture fixture;
    fixture.WriteSettingsFile(QStringLiteral("[Settings]\r\n") + line + QStringLiteral("\r\n"));
    fixture.Start();
    const QStringList expected{fixture.SettingsFile() + QStringLiteral(": ") + said};
    QCOMPARE(BoxTexts(fixture), expected);
    QCOMPARE(fixture.prompt.boxesShown[0].caption, std::string("System Message"));
    QVERIFY(horvane::app::MainForm->Settings().Rounding == 0);
    QVERIFY(horvane::app::MainForm->Settings().CaptionFont.Size <= horvane::DialogFont().Size);
    QVERIFY(MainForm->font().pointSize() < 20);

    ChooseEmployee("ann");
    EnterLine("0800", "1200");
    const QString path = fixture.Root() + QStringLiteral("/r99.hvn");
    fixture.prompt.dialogAnswers = {TFileDialogResult{true, path.toStdString()}};
    ToolButton("SaveButton")->click();
    QVERIFY(QFile::exists(path));
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane - r99"));
    QString output;
    QCOMPARE(RunCli({"check", path}, &output), 0);

    // The window opens what it saved, and says nothing new.
    fixture.prompt.dialogAnswers = {TFileDialogResult{true, path.toStdString()}};
    ToolButton("OpenButton")->click();
    QCOMPARE(BoxTexts(fixture), expected);
    QVERIFY(!BoxTexts(fixture).contains(kLoadMessage));
    QVERIFY(!MainForm->Dm().Modified);
  }

  // The settings folder cannot be written: the document named on the
  // command line opens, another one opens, lines keyed in get a recovery
  // document, a save works, and the one notice says why nothing is kept.
  void aReadOnlySettingsFolderCostsNothingButANotice() {
    TGuiFixture fixture;
    const QString work = fixture.Root() + QStringLiteral("/work");
    QDir().mkpath(work);
    ImportDocument(QStringLiteral("ANN,08:00,12:00\n"), work + QStringLiteral("/a.hvn"));
    ImportDocument(QStringLiteral("BOB,09:00,10:00\n"), work + QStringLiteral("/b.hvn"));
    fixture.WriteSettingsFile(QStringLiteral("[Settings]\r\nRounding=5\r\n"));
    const QByteArray before = fixture.ReadSettingsFile().toLatin1();
    TUnwritableFolder readOnly(fixture.DocumentsFolder());
    if (readOnly.Writable()) {
      QSKIP(
          "The settings folder stays writable for this user (root on a file system without an "
          "immutable flag): a read-only folder cannot be made here.");
    }

    fixture.Start({work + QStringLiteral("/a.hvn")});
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane - a"));
    const QStringList said{QStringLiteral("Unable to write to ") + fixture.SettingsFile() +
                           QStringLiteral(".  The settings stay in force until the program ends, "
                                          "but are not kept.")};
    QCOMPARE(BoxTexts(fixture), said);

    fixture.prompt.dialogAnswers = {
        TFileDialogResult{true, (work + QStringLiteral("/b.hvn")).toStdString()}};
    ToolButton("OpenButton")->click();
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane - b"));
    // The document's settings (24-hour clock, no rounding) are in force.
    QVERIFY(horvane::app::MainForm->Settings().Clock24);
    QCOMPARE(horvane::app::MainForm->Settings().Rounding, 0);

    ChooseEmployee("cy");
    EnterLine("1300", "1500");
    QVERIFY(MainForm->Dm().Modified);
    QTRY_COMPARE_WITH_TIMEOUT(RecoveryDocuments().size(), 1, 5000);

    ToolButton("Clock12Button")->click();
    QVERIFY(!horvane::app::MainForm->Settings().Clock24);
    const QString saved = work + QStringLiteral("/c.hvn");
    fixture.prompt.dialogAnswers = {TFileDialogResult{true, saved.toStdString()}};
    ToolButton("SaveButton")->click();
    QVERIFY(!MainForm->Dm().Modified);
    QString output;
    QCOMPARE(RunCli({"check", saved}, &output), 0);
    // The document carries the settings in force, not the file's.
    QCOMPARE(RunCli({"export", saved, "--format", "json"}, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("\"Clock24\":false")), qPrintable(output));

    QCOMPARE(BoxTexts(fixture), said);
    QCOMPARE(fixture.ReadSettingsFile().toLatin1(), before);
  }

  // A pipe where either settings file should be never holds the start.
  void aPipeAsASettingsFileDoesNotHoldTheStart() {
    TGuiFixture fixture;
    QDir().mkpath(fixture.DocumentsFolder());
    const QString userSettings = QString::fromStdString(horvane::UserSettingsPath());
    QDir().mkpath(QFileInfo(userSettings).path());
    QCOMPARE(::mkfifo(fixture.SettingsFile().toLocal8Bit().constData(), 0600), 0);
    QCOMPARE(::mkfifo(userSettings.toLocal8Bit().constData(), 0600), 0);
    // Were the start to wait on a pipe, this ends the test instead.
    ::alarm(60);
    fixture.Start();
    ::alarm(0);
    const QString why = QStringLiteral(" cannot be read (it is a pipe or a device, not a file); ");
    QCOMPARE(BoxTexts(fixture),
             (QStringList{
                 fixture.SettingsFile() + why + QStringLiteral("the default settings are used."),
                 userSettings + why +
                     QStringLiteral("the data folder and the grid's columns take their "
                                    "defaults.")}));
    QVERIFY(MainForm->isVisible());
    QCOMPARE(horvane::app::MainForm->Settings().Rounding, 0);
  }
};

HORVANE_GUI_TEST_MAIN(SettingsFilesWindowTest)
#include "SettingsFilesWindowTest.moc"
