// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GuiFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/RefusedColours.h"
#include "app/SplashForm.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsNotices.h"
#include "shell/HelpRouter.h"
#include "shell/HelpWindow.h"

namespace horvane::testing {
namespace {

// Builds a QTemporaryDir template whose XXXXXX is replaced by a unique suffix; the parent is
// HORVANE_TEST_TMP when set and non-empty, otherwise the system temp folder, and is created first
// because the temporary folder is made inside it.
QString TestTemp() {
  const char* base = std::getenv("HORVANE_TEST_TMP");
  const QString parent = base && *base ? QString::fromLocal8Bit(base) : QDir::tempPath();
  QDir().mkpath(parent);
  return parent + QStringLiteral("/gui-XXXXXX");
}

}  // namespace

// home_ is made before the body runs, so its path exists here; HOME and the XDG folders are then
// pointed inside it so that the program's settings, data and documents land in this throw-away
// tree, which QTemporaryDir removes when the fixture is destroyed.
TGuiFixture::TGuiFixture() : home_(TestTemp()) {
  const QByteArray root = home_.path().toLocal8Bit();
  setenv("HOME", (root + "/home").constData(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/home/.config").constData(), 1);
  setenv("XDG_DATA_HOME", (root + "/home/.local/share").constData(), 1);
  setenv("XDG_STATE_HOME", (root + "/home/.local/state").constData(), 1);
  setenv("XDG_DOCUMENTS_DIR", (root + "/home/Documents").constData(), 1);
  // Only the home folder itself is created; its subfolders are left to the code that writes into
  // them.
  QDir().mkpath(home_.path() + QStringLiteral("/home"));
  // Each test starts as a run starts: nothing said, no settings held.
  ForgetSettingsNotices();
  ForgetSettingsHeldInMemory();
}

TGuiFixture::~TGuiFixture() {
  // Stopping here tears the windows down even when a failed check returns early from a test.
  Stop();
}

void TGuiFixture::Start(const QStringList& arguments, bool withSplash) {
  // Marking the splash as shown before the windows are made means it is skipped.
  if (!withSplash) app::TSplashForm::MarkShown();
  app::CreateInstances();
  app::MainForm->Arguments = QStringList{QStringLiteral("horvane")} + arguments;
  app::MainForm->show();
  QVERIFY(QTest::qWaitForWindowExposed(app::MainForm));
  app::MainForm->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(app::MainForm));
  // A failed wait above returns from Start before this line, leaving started_ false, so Stop then
  // does nothing.
  started_ = true;
}

void TGuiFixture::Stop() {
  if (!started_) return;
  // Cleared first, so a second Stop (the destructor after an explicit Stop) returns at once.
  started_ = false;
  // With Modified cleared, closing does not ask whether to save.
  app::MainForm->Dm().Modified = false;
  app::MainForm->close();
  // The help window outlives the windows that asked for it.
  delete shell::HelpWindow();
  app::DestroyInstances();
}

QString TGuiFixture::DocumentsFolder() const {
  return home_.path() + QStringLiteral("/home/Documents/Horvane");
}

QString TGuiFixture::SettingsFile() const {
  return DocumentsFolder() + QStringLiteral("/Current.ini");
}

void TGuiFixture::WriteSettingsFile(const QString& text) const {
  QDir().mkpath(DocumentsFolder());
  QFile file(SettingsFile());
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The text is written as Latin-1, and Truncate replaces any earlier contents.
  file.write(text.toLatin1());
}

QString TGuiFixture::ReadSettingsFile() const {
  QFile file(SettingsFile());
  // A missing or unreadable file reads as an empty string.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(file.readAll());
}

void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    // For an ASCII letter or digit the key code is its upper-case code point, which matches Qt's
    // Key_A to Key_Z and Key_0 to Key_9 ('a' gives 0x41, Qt::Key_A, with text "a"); any other
    // character is sent as Key_unknown carrying its own text.
    const int key = c.isLetterOrNumber() && c.unicode() < 0x80 ? int(c.toUpper().unicode())
                                                               : int(Qt::Key_unknown);
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key(key), QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key(key), QString(c), Qt::NoModifier);
  }
}

void ChooseEmployee(const QString& id) {
  QComboBox* combo = Find<QComboBox>("EmployeeIDCombo");
  combo->setFocus(Qt::TabFocusReason);
  // Clearing first means the typed ID replaces any earlier entry instead of being appended to it.
  combo->clearEditText();
  TypeText(combo, id);
  QTest::keyClick(combo, Qt::Key_Tab);
}

void EnterLine(const QString& start, const QString& stop) {
  QTest::keyClicks(Find<QLineEdit>("StartTimeEdit"), start);
  QTest::keyClick(Find<QLineEdit>("StartTimeEdit"), Qt::Key_Return);
  QTest::keyClicks(Find<QLineEdit>("StopTimeEdit"), stop);
  QTest::keyClick(Find<QLineEdit>("StopTimeEdit"), Qt::Key_Return);
}

QWidget* FindWidget(const char* name) {
  auto* widget = app::MainForm->findChild<QWidget*>(QString::fromLatin1(name));
  // qFatal ends the whole test run, not only the current test.
  if (widget == nullptr) qFatal("The main window has no widget named %s", name);
  return widget;
}

QAction* Action(const char* name) {
  auto* action = app::MainForm->findChild<QAction*>(QString::fromLatin1(name));
  if (action == nullptr) qFatal("The main window has no command named %s", name);
  return action;
}

QToolButton* ToolButton(const char* name) {
  return Find<QToolButton>(name);
}

void ChooseMenuEntry(const char* name) {
  QAction* action = Action(name);
  QMenu* menu = nullptr;
  for (QObject* holder : action->associatedObjects()) {
    // A menu named EditDeleteMenu is passed over; when several other menus hold the action, the
    // last one found is used.
    if (auto* candidate = qobject_cast<QMenu*>(holder); candidate && candidate->objectName() != "EditDeleteMenu") {
      menu = candidate;
    }
  }
  if (menu == nullptr) qFatal("No menu holds %s", name);
  // The menu opens 20 pixels in from the main window's top-left corner, and the click lands on the
  // centre of the action's entry.
  menu->popup(app::MainForm->mapToGlobal(QPoint(20, 20)));
  if (!QTest::qWaitForWindowExposed(menu)) qFatal("The menu of %s did not show", name);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

QDialog* SettingsDialog() {
  // Null when no settings dialog exists, and InSettings dereferences that result without a check.
  return app::MainForm->findChild<QDialog*>(QStringLiteral("SettingsForm"));
}

QWidget* Focused() {
  return QApplication::focusWidget();
}

int GridRows() {
  return Find<QTableView>("TrxGrid")->model()->rowCount();
}

QString GridCell(int row, int column) {
  QAbstractItemModel* model = Find<QTableView>("TrxGrid")->model();
  return model->data(model->index(row, column)).toString();
}

bool IsRed(QWidget* widget) {
  // Only the base colour is compared, not the text colour.
  return widget->palette().color(QPalette::Base) == app::RefusedBase();
}

QString ShownCaption() {
  // The title is read from the native window, which the desktop shows; before that window exists
  // the result is empty.
  return app::MainForm->windowHandle() ? app::MainForm->windowHandle()->title() : QString();
}

void SaveScreenshot(QWidget* widget, const QString& name) {
  const char* folder = std::getenv("HORVANE_SCREENSHOTS");
  // The folder is HORVANE_SCREENSHOTS when set and non-empty, otherwise the system temp folder.
  const QString path = folder && *folder ? QString::fromLocal8Bit(folder) : QDir::tempPath();
  QDir().mkpath(path);
  QVERIFY(widget->grab().save(path + u'/' + name + QStringLiteral(".png")));
}

}  // namespace horvane::testing
