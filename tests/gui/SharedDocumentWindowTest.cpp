// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A document another window has open, and one that changes on disk while
// the window has it: the window asks through the program's prompt before
// it opens the one or replaces the other, and its own lock goes when it
// closes. (Two programs on one document run in the data tests, each a
// process of its own.)
#include <QToolButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "data/DocumentGuard.h"
#include "data/DocumentLock.h"

using horvane::TFileDialogResult;
using horvane::TMsgResult;
using horvane::app::MainForm;
using horvane::testing::ChooseEmployee;
using horvane::testing::EnterLine;
using horvane::testing::TGuiFixture;
using horvane::testing::ToolButton;

namespace {

// Writes the CSV next to the target under the same name plus ".csv", then runs the command-line
// tool's import into the target with a 24-hour clock. A QVERIFY or QCOMPARE that fails here
// returns only from this helper: the test is marked failed, but the caller keeps running.
void ImportDocument(const QString& csv, const QString& path) {
  QFile file(path + QStringLiteral(".csv"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(csv.toUtf8());
  file.close();
  QProcess cli;
  cli.start(QStringLiteral(HORVANE_CLI), {"import", file.fileName(), "-o", path, "--clock", "24"});
  QVERIFY(cli.waitForFinished(60000));
  QCOMPARE(cli.exitCode(), 0);
}

// Returns an empty array when the file cannot be opened, so a lock file that has gone compares as
// empty instead of stopping the test.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate makes shorter content replace the whole file. The QFile closes when it goes out of
// scope, so the bytes are on disk before the caller goes on.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

}  // namespace

class SharedDocumentWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // A lock file written before the start makes the path given at start open only after the
  // prompt's question. Its default is No, and answering No leaves the window without a document: a
  // bare caption and a batch total of zero.
  void aDocumentAnotherWindowHasIsAskedAboutFirst() {
    TGuiFixture fixture;
    const QString path = fixture.Root() + QStringLiteral("/week.hvn");
    ImportDocument(QStringLiteral("ANN,08:00,12:00\n"), path);
    // LockFilePath gives the lock's path for a document path. Writing this file, with another
    // user, host and process in it, is how another window's hold on the document is set up.
    const QString lock = QString::fromStdString(horvane::LockFilePath(path.toStdString()));
    const QByteArray theirs =
        "user=kim\nhost=elsewhere.example\npid=42\nstarted=7\nsince=2026-12-14 "
        "08:00:00\n";
    WriteAll(lock, theirs);

    // The prompt gives its queued answers in order, one per question shown; here there is one No
    // for the single in-use question.
    fixture.prompt.boxAnswers = {TMsgResult::No};
    fixture.Start({path});
    QCOMPARE(fixture.prompt.boxesShown.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(fixture.prompt.boxesShown[0].text),
             path + QStringLiteral(" is in use by kim on elsewhere.example (process 42) since "
                                   "2026-12-14 08:00:00.  Do you want to open it anyway?"));
    QVERIFY(fixture.prompt.boxesShown[0].defaultButton == TMsgResult::No);
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane"));
    QCOMPARE(MainForm->Session().State.BatchTotal, 0.0);

    // Yes opens it; the other window's lock stays as it was.
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    // Open through the toolbar reads the path from the queued dialog answer and meets the same
    // lock, so the in-use question comes again, this time answered Yes.
    fixture.prompt.dialogAnswers = {TFileDialogResult{true, path.toStdString()}};
    ToolButton("OpenButton")->click();
    QCOMPARE(horvane::testing::ShownCaption(), QStringLiteral("Horvane - week"));
    // The lock's bytes are compared after the open and again after Stop: the window neither
    // rewrites nor removes a lock that names another process.
    QCOMPARE(ReadAll(lock), theirs);
    fixture.Stop();
    QCOMPARE(ReadAll(lock), theirs);
  }

  // A document opened with no lock in the way gets a lock naming this process's pid, and closing
  // the window removes the lock file.
  void theWindowsOwnLockGoesWhenItCloses() {
    TGuiFixture fixture;
    const QString path = fixture.Root() + QStringLiteral("/week.hvn");
    ImportDocument(QStringLiteral("ANN,08:00,12:00\n"), path);
    const QString lock = QString::fromStdString(horvane::LockFilePath(path.toStdString()));
    fixture.Start({path});
    QVERIFY(fixture.prompt.boxesShown.empty());
    QVERIFY(
        ReadAll(lock).contains("pid=" + QByteArray::number(QCoreApplication::applicationPid())));
    QVERIFY(MainForm->close());
    QVERIFY(!QFile::exists(lock));
  }

  // The document on disk is replaced after the window has loaded it. Save then asks whether to
  // replace the changed file and, after that No, whether to save elsewhere. Two No answers leave
  // the disk bytes and the modified flag as they were.
  void aSaveOverAFileChangedOnDiskAsksFirst() {
    TGuiFixture fixture;
    const QString path = fixture.Root() + QStringLiteral("/week.hvn");
    const QString theirs = fixture.Root() + QStringLiteral("/theirs.hvn");
    ImportDocument(QStringLiteral("ANN,08:00,12:00\n"), path);
    ImportDocument(QStringLiteral("KIM,07:00,09:00\nKIM,10:00,11:00\n"), theirs);
    fixture.Start({path});
    // Another program saves the document while the window has it.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(theirs, path));
    const QByteArray onDisk = ReadAll(path);
    ChooseEmployee("bob");
    EnterLine("0100", "0200");
    QVERIFY(MainForm->Dm().Modified);

    // Two answers are queued, in order, for the changed-on-disk question and the save-elsewhere
    // question that follows it.
    fixture.prompt.boxAnswers = {TMsgResult::No, TMsgResult::No};
    fixture.prompt.dialogAnswers = {TFileDialogResult{true, path.toStdString()}};
    ToolButton("SaveButton")->click();
    QCOMPARE(fixture.prompt.boxesShown.size(), std::size_t{2});
    QCOMPARE(fixture.prompt.boxesShown[0].text, horvane::ChangedOnDiskQuestion(path.toStdString()));
    QCOMPARE(fixture.prompt.boxesShown[1].text, std::string(horvane::kSaveElsewhereQuestion));
    QCOMPARE(ReadAll(path), onDisk);
    QVERIFY(MainForm->Dm().Modified);

    // Replacing it is the user's choice.
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    // One Yes to the changed-on-disk question is enough. The save writes the window's lines over
    // the other content and clears the modified flag.
    fixture.prompt.dialogAnswers = {TFileDialogResult{true, path.toStdString()}};
    ToolButton("SaveButton")->click();
    QVERIFY(!MainForm->Dm().Modified);
    QVERIFY(ReadAll(path) != onDisk);
  }
};

HORVANE_GUI_TEST_MAIN(SharedDocumentWindowTest)
#include "SharedDocumentWindowTest.moc"
