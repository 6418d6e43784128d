// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The per-user file association: made at the first showing of the window
// with the program's full path, and safe for any program path: the desktop's
// own tools accept the entry and launch exactly the program with exactly
// the document. (A binding the user made first is left alone: see
// FileTypeKnownTest, which needs a process of its own.)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cstdlib>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "shell/FileAssociation.h"

using horvane::shell::TFileType;
using horvane::testing::TGuiFixture;

namespace {

const TFileType kType{QStringLiteral("hvn"), QStringLiteral("Horvane"),
                      QStringLiteral("Horvane File")};

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Only the test home's data folders: what the machine itself knows about
// *.hvn (an installed Horvane, say) must not decide these tests.
void IsolateSystemData(const TGuiFixture& fixture) {
  QDir().mkpath(fixture.Root() + QStringLiteral("/system"));
  setenv("XDG_DATA_DIRS", (fixture.Root() + QStringLiteral("/system")).toLocal8Bit().constData(), 1);
}

// desktop-file-validate's verdict; empty when it accepts the entry.
QString ValidationProblems(const QString& entry) {
  QProcess validate;
  validate.setProcessChannelMode(QProcess::MergedChannels);
  validate.start(QStringLiteral("desktop-file-validate"), {entry});
  if (!validate.waitForFinished(30000)) return QStringLiteral("desktop-file-validate hung");
  const QString output = QString::fromUtf8(validate.readAll());
  if (validate.exitCode() != 0) return output.isEmpty() ? QStringLiteral("refused") : output;
  return {};
}

}  // namespace

class FileAssociationTest : public QObject {
  Q_OBJECT

 private slots:
  void firstShowingBindsTheExtensionToThisProgram() {
    TGuiFixture fixture;
    IsolateSystemData(fixture);
    fixture.Start();
    const QString dataHome = fixture.Root() + QStringLiteral("/home/.local/share");
    QCOMPARE(horvane::shell::MimePackagePath(kType),
             dataHome + QStringLiteral("/mime/packages/horvane.xml"));

    const QString package = ReadText(horvane::shell::MimePackagePath(kType));
    QVERIFY2(package.contains(QStringLiteral("<mime-type type=\"application/x-horvane\">")),
             qPrintable(package));
    QVERIFY(package.contains(QStringLiteral("<comment>Horvane File</comment>")));
    QVERIFY(package.contains(QStringLiteral("<glob pattern=\"*.hvn\"/>")));

    const QString entry = ReadText(horvane::shell::DesktopEntryPath(kType));
    const QString program = QCoreApplication::applicationFilePath();
    QVERIFY(QDir::isAbsolutePath(program));
    QVERIFY2(entry.contains(QStringLiteral("\nExec=\"") + program + QStringLiteral("\" %f\n")),
             qPrintable(entry));
    QVERIFY(entry.contains(QStringLiteral("\nMimeType=application/x-horvane;\n")));
    QVERIFY(entry.contains(QStringLiteral("\nIcon=horvane\n")));
    QVERIFY(ReadText(horvane::shell::IconPath(kType)).contains(QStringLiteral("<svg")));

    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
      // The desktop's database was refreshed and now knows the extension.
      QVERIFY(ReadText(dataHome + QStringLiteral("/mime/globs"))
                  .contains(QStringLiteral("application/x-horvane:*.hvn")));
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
      const QString problems = ValidationProblems(horvane::shell::DesktopEntryPath(kType));
      QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }
  }

  void programPathWithBlanksQuotesAndShellCharactersLaunchesThatProgram() {
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()) {
      QSKIP("needs desktop-file-validate (desktop-file-utils) and gio (libglib2.0-bin)");
    }
    TGuiFixture fixture;
    // Every character that means something to a shell or to a desktop
    // entry, in the folder and in the program's name. Not "%": the entry
    // writes it as "%%", but GLib looks for the program before it undoes
    // that, so gio could not launch such a path.
    const QString folder = fixture.Root() + QStringLiteral(
                               "/my apps \"quoted\" 'single' $HOME `id` \\back & ; | <x> # (1)");
    QVERIFY(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/horvane $(touch pwned) *");
    const QString log = fixture.Root() + QStringLiteral("/launched.txt");
    {
      QFile script(program);
      QVERIFY(script.open(QIODevice::WriteOnly));
      script.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$HORVANE_LAUNCH_LOG\"\n");
      script.close();
      QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const horvane::shell::TFileTypeWrite done = horvane::shell::WriteFileType(kType, program);
    QVERIFY(done.desktopEntry);
    const QString entry = horvane::shell::DesktopEntryPath(kType);
    const QString problems = ValidationProblems(entry);
    QVERIFY2(problems.isEmpty(), qPrintable(problems + ReadText(entry)));

    const QString document = folder + QStringLiteral("/week 1 \"final\" $USER.hvn");
    {
      QFile file(document);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HORVANE_LAUNCH_LOG"), log);
    launcher.setProcessEnvironment(environment);
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry, document});
    QVERIFY(launcher.waitForFinished(30000));
    QVERIFY2(launcher.exitCode() == 0, launcher.readAll().constData());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log) && !ReadText(log).isEmpty(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(ReadText(log), program + u'\n' + document + u'\n', 30000);
    QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
  }

  void stepsThatCannotBeWrittenAreSkippedSilently() {
    TGuiFixture fixture;
    IsolateSystemData(fixture);
    // A file where the MIME folder belongs: that step fails, the others go on.
    const QString dataHome = fixture.Root() + QStringLiteral("/home/.local/share");
    QVERIFY(QDir().mkpath(dataHome));
    {
      QFile blocker(dataHome + QStringLiteral("/mime"));
      QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    fixture.Start();
    QVERIFY(!QFile::exists(horvane::shell::MimePackagePath(kType)));
    QVERIFY(QFile::exists(horvane::shell::DesktopEntryPath(kType)));
    QVERIFY(QFile::exists(horvane::shell::IconPath(kType)));
    QVERIFY(fixture.prompt.boxesShown.empty());
    QVERIFY(horvane::app::MainForm->isVisible());
  }

  void execLineRefusesWhatAnEntryCannotCarry() {
    struct Case {
      const char* path;
      const char* exec;  // null: refused
    };
    const Case cases[] = {
        {"/usr/bin/horvane", "\"/usr/bin/horvane\" %f"},
        {"/opt/a b/horvane", "\"/opt/a b/horvane\" %f"},
        {"/opt/100%/horvane", "\"/opt/100%%/horvane\" %f"},
        {"horvane", nullptr},
        {"./bin/horvane", nullptr},
        {"/opt/a\nb/horvane", nullptr},
        {"/opt/a\tb/horvane", nullptr},
    };
    for (const Case& c : cases) {
      const std::optional<QString> exec = horvane::shell::DesktopExecValue(QString::fromUtf8(c.path));
      if (c.exec == nullptr) {
        QVERIFY2(!exec, c.path);
      } else {
        QVERIFY2(exec, c.path);
        QCOMPARE(*exec, QString::fromUtf8(c.exec));
      }
    }
  }
};

HORVANE_GUI_TEST_MAIN(FileAssociationTest)
#include "FileAssociationTest.moc"
