// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A user who bound *.hvn to another program keeps that binding: the first
// showing of the window writes nothing. A process of its own, so that the
// desktop's MIME database is first read with the user's binding in place.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cstdlib>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "shell/FileAssociation.h"

using horvane::shell::TFileType;
using horvane::testing::TGuiFixture;

class FileTypeKnownTest : public QObject {
  Q_OBJECT

 private slots:
  void usersOwnBindingIsLeftAlone() {
    TGuiFixture fixture;
    QDir().mkpath(fixture.Root() + QStringLiteral("/system"));
    setenv("XDG_DATA_DIRS", (fixture.Root() + QStringLiteral("/system")).toLocal8Bit().constData(), 1);
    const QString mime = fixture.Root() + QStringLiteral("/home/.local/share/mime");
    QVERIFY(QDir().mkpath(mime + QStringLiteral("/packages")));
    const QByteArray own =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-my-timesheet\">\n"
        "    <comment>My time sheet</comment>\n"
        "    <glob pattern=\"*.hvn\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    {
      QFile file(mime + QStringLiteral("/packages/my-timesheet.xml"));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(own);
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
      QCOMPARE(QProcess::execute(QStringLiteral("update-mime-database"), {mime}), 0);
    }

    fixture.Start();
    const TFileType type{QStringLiteral("hvn"), QStringLiteral("Horvane"),
                         QStringLiteral("Horvane File")};
    QVERIFY(!QFile::exists(horvane::shell::MimePackagePath(type)));
    QVERIFY(!QFile::exists(horvane::shell::DesktopEntryPath(type)));
    QVERIFY(!QFile::exists(horvane::shell::IconPath(type)));
    QFile file(mime + QStringLiteral("/packages/my-timesheet.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), own);
  }
};

HORVANE_GUI_TEST_MAIN(FileTypeKnownTest)
#include "FileTypeKnownTest.moc"
