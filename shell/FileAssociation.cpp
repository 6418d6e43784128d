// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/FileAssociation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

// The icon lives in this library's resources; a static library registers
// them by hand. Outside any namespace, as the resource system asks.
static void InitShellResources() {
  Q_INIT_RESOURCE(shell);
}

namespace horvane::shell {
namespace {

// A refresh that hangs must not hold up the program's start.
constexpr int kToolMilliseconds = 10000;

QString DataHome() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString FileStem(const TFileType& type) {
  return type.typeKey.toLower();
}

QString XmlEscaped(const QString& text) {
  return text.toHtmlEscaped();
}

// A value of a desktop entry string key: backslashes doubled (the only
// escape a value free of control characters needs).
QString DesktopString(const QString& text) {
  QString out = text;
  out.replace(u'\\', QStringLiteral("\\\\"));
  return out;
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// Runs a desktop database tool on `folder` when the tool is installed.
bool RunTool(const QString& tool, const QString& folder) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) return false;
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, {folder});
  if (!process.waitForFinished(kToolMilliseconds)) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

QString MimeTypeName(const QString& typeKey) {
  return QStringLiteral("application/x-") + typeKey.toLower();
}

QString MimePackageXml(const TFileType& type) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"%1\">\n"
             "    <comment>%2</comment>\n"
             "    <generic-icon name=\"%3\"/>\n"
             "    <glob pattern=\"*.%4\"/>\n"
             "  </mime-type>\n"
             "</mime-info>\n")
      .arg(XmlEscaped(MimeTypeName(type.typeKey)), XmlEscaped(type.description),
           XmlEscaped(FileStem(type)), XmlEscaped(type.extension));
}

std::optional<QString> DesktopExecValue(const QString& programPath) {
  if (!QDir::isAbsolutePath(programPath)) return std::nullopt;
  QString quoted = QStringLiteral("\"");
  for (const QChar c : programPath) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
    // Inside a quoted argument these four keep their meaning only behind a
    // backslash; a percent sign would start a field code.
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
      quoted += u'\\';
      quoted += c;
    } else if (c == u'%') {
      quoted += QStringLiteral("%%");
    } else {
      quoted += c;
    }
  }
  quoted += u'"';
  return DesktopString(quoted) + QStringLiteral(" %f");
}

QString DesktopEntryText(const TFileType& type, const QString& execValue) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=%1\n"
             "GenericName=Time Card Calculator\n"
             "Comment=Add up the time cards of a pay period\n"
             "Exec=%2\n"
             "Icon=%3\n"
             "Terminal=false\n"
             "Categories=Office;\n"
             "MimeType=%4;\n")
      .arg(DesktopString(type.typeKey), execValue, FileStem(type), MimeTypeName(type.typeKey));
}

bool FileTypeKnown(const QString& extension) {
  const QMimeDatabase database;
  return !database.mimeTypesForFileName(QStringLiteral("x.") + extension).isEmpty();
}

QString MimePackagePath(const TFileType& type) {
  return DataHome() + QStringLiteral("/mime/packages/") + FileStem(type) + QStringLiteral(".xml");
}

QString DesktopEntryPath(const TFileType& type) {
  return DataHome() + QStringLiteral("/applications/") + FileStem(type) +
         QStringLiteral(".desktop");
}

QString IconPath(const TFileType& type) {
  return DataHome() + QStringLiteral("/icons/hicolor/scalable/apps/") + FileStem(type) +
         QStringLiteral(".svg");
}

TFileTypeWrite WriteFileType(const TFileType& type, const QString& programPath) {
  InitShellResources();
  TFileTypeWrite done;
  if (DataHome().isEmpty()) return done;

  done.mimePackage = WriteWhole(MimePackagePath(type), MimePackageXml(type).toUtf8());
  if (done.mimePackage) {
    done.mimeRefreshed = RunTool(QStringLiteral("update-mime-database"), DataHome() + "/mime");
  }

  QFile icon(QStringLiteral(":/horvane/shell/horvane.svg"));
  if (icon.open(QIODevice::ReadOnly)) done.icon = WriteWhole(IconPath(type), icon.readAll());

  if (const std::optional<QString> exec = DesktopExecValue(programPath)) {
    done.desktopEntry = WriteWhole(DesktopEntryPath(type), DesktopEntryText(type, *exec).toUtf8());
    // Launchers that read the applications cache learn the new entry; the
    // entry works without it.
    if (done.desktopEntry) {
      RunTool(QStringLiteral("update-desktop-database"), DataHome() + "/applications");
    }
  }
  return done;
}

void RegisterFileType(const std::string& extension, const std::string& typeKey,
                      const std::string& description) {
  const TFileType type{QString::fromStdString(extension), QString::fromStdString(typeKey),
                       QString::fromStdString(description)};
  if (FileTypeKnown(type.extension)) return;
  WriteFileType(type, QCoreApplication::applicationFilePath());
}

}  // namespace horvane::shell
