// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What every window test needs: a home of its own, scripted answers to the
// program's questions, the program's windows made as the entry point makes
// them, and screenshots.
#pragma once

#include <QDialog>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "ScriptedPrompt.h"

class QAction;
class QDialog;
class QToolButton;
class QWidget;

namespace horvane::testing {

class TGuiFixture {
 public:
  TGuiFixture();
  ~TGuiFixture();
  TGuiFixture(const TGuiFixture&) = delete;
  TGuiFixture& operator=(const TGuiFixture&) = delete;

  // Makes the windows in the entry point's order, with `arguments` after
  // the program's path, shows the main window and waits until it is up.
  // The splash is taken as shown unless `withSplash`.
  void Start(const QStringList& arguments = {}, bool withSplash = false);
  // Closes the main window without questions and destroys the windows.
  void Stop();

  // The user's settings file and documents folder in this home.
  QString SettingsFile() const;
  QString DocumentsFolder() const;
  QString Root() const { return home_.path(); }
  void WriteSettingsFile(const QString& text) const;
  QString ReadSettingsFile() const;

  TScriptedPrompt prompt;

 private:
  QTemporaryDir home_;
  bool started_ = false;
};

// Types `text` into `widget` key by key, any character (QTest's own typing
// knows only ASCII).
void TypeText(QWidget* widget, const QString& text);

// The operator's keys for a card: the ID typed into the employee combo and
// Tab; one line as start, Enter, stop, Enter into the main window's edits.
void ChooseEmployee(const QString& id);
void EnterLine(const QString& start, const QString& stop);

// A settings file that puts the 24-hour clock in force.
inline constexpr const char* kClock24 = "[Settings]\r\nClock24=1\r\n";

// The main window's widget named `name` (its objectName), of type T; the
// test fails when there is none.
QWidget* FindWidget(const char* name);
template <class T>
T* Find(const char* name) {
  return static_cast<T*>(FindWidget(name));
}
// The command named `name`, and the toolbar button named `name`.
QAction* Action(const char* name);
QToolButton* ToolButton(const char* name);
// Chooses the command named `name` in the menu that holds it, by the mouse,
// as the operator does.
void ChooseMenuEntry(const char* name);

// The settings dialog while it is open (else null), and its control named
// `name`.
QDialog* SettingsDialog();
template <class T>
T* InSettings(const char* name) {
  return SettingsDialog()->findChild<T*>(QString::fromLatin1(name));
}

// The widget with the keyboard.
QWidget* Focused();
// The main window's grid: its rows, and the text of one cell.
int GridRows();
QString GridCell(int row, int column);
// A control painted as refused.
bool IsRed(QWidget* widget);
// The main window's caption as the desktop shows it: "[*]" replaced by the
// mark of unsaved changes, or dropped.
QString ShownCaption();

// Writes `widget` as <build>/screenshots/<name>.png.
void SaveScreenshot(QWidget* widget, const QString& name);

}  // namespace horvane::testing

// A Qt Test main that runs the tests under the program's own application
// object, with its error display and tool-tip switch.
#define HORVANE_GUI_TEST_MAIN(TestObject)              \
  int main(int argc, char** argv) {                    \
    horvane::app::THorvaneApplication app(argc, argv); \
    QApplication::setApplicationName("Horvane");       \
    TestObject test;                                   \
    return QTest::qExec(&test, argc, argv);            \
  }
