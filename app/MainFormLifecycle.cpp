// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's first showing, its closing, and the commands around
// them.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <filesystem>

#include "app/Commands.h"
#include "app/ErrorDisplay.h"
#include "app/FontMapping.h"
#include "app/GridPanel.h"
#include "app/HorvaneApplication.h"
#include "app/MainForm.h"
#include "app/ParameterPanel.h"
#include "app/PrintForms.h"
#include "app/QtText.h"
#include "app/SplashForm.h"
#include "app/WindowPlacement.h"
#include "data/CardEntry.h"
#include "data/DocumentCommands.h"
#include "data/DocumentGuard.h"
#include "settings/SettingsFile.h"
#include "settings/UserSettings.h"
#include "shell/FileAssociation.h"
#include "shell/HelpRouter.h"

namespace horvane::app {

QPrinter& TMainForm::Printer() {
  return printForm_->Printer;
}

int TMainForm::SelectedLineCount() const {
  return grid_->SelectedLineCount();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window restored by the desktop is not shown anew.
  if (event->spontaneous()) return;
  RunHandler([this] { FormShow(); });
  // Placed once, before the desktop first shows it, and once the fonts
  // have set the least size: where the user left it, or centred.
  if (!centred_) {
    centred_ = true;
    UpdateMinimumSize();
    // The designed size, or more where the fonts need it.
    layout()->activate();
    resize(size().expandedTo(minimumSize()));
    if (!RestoreWindowPlacement(this)) {
      if (const QScreen* target = screen()) {
        move(target->availableGeometry().center() - frameGeometry().center() + pos());
      }
    }
  }
}

void TMainForm::UpdateMinimumSize() {
  commands_->FitToolBar();
}

void TMainForm::FormShow() {
  // 1. Help lives beside the program.
  shell::SetHelpFolder(shell::DefaultHelpFolder());
  // 2.-3. The settings, and with them the toggles and the hints.
  session_.Settings = ReadSettingsFile("Current", session_.Settings);
  ShowSettings();
  // 4.
  SetCaption(QStringLiteral("Horvane"));
  // 5. Once per run.
  TSplashForm::ShowOnce();
  // 6. Fonts.
  ApplyCaptionFont();
  // 7. The time table (new lines take the employee of the card in
  // progress, the session's).
  Dm().OpenTimeTables();
  grid_->Attach(Dm());
  // The grid stores its column layout before a save and reloads it after
  // a load.
  session_.State.StoreGridLayout = [this] { grid_->WriteLayout(); };
  session_.State.ReloadGridLayout = [this] { grid_->ReadLayout(); };
  // The file dialogs start in the data folder, which follows the documents.
  session_.State.DataFolder = DataFolder();
  session_.State.OnDataFolderChanged = [](const std::string& folder) { SetDataFolder(folder); };
  // 8.
  shell::RegisterFileType("hvn", "Horvane", "Horvane File");
  // 9. Yesterday, at this time of day.
  parameters_->ShowYesterday();
  // 10.-12.
  ShowSettings();
  session_.State.BatchTotal = 0;
  EnableLineCommands(false);
  // 13.
  if (const std::string path = CommandLineFile(); !path.empty()) OpenCommandLineDocument(path);
  // 14. After the command-line document, so that restored work replaces
  // an unchanged document rather than the other way round.
  StartRecovery();
}

std::string TMainForm::CommandLineFile() const {
  if (Arguments.size() < 2) return {};
  const std::string path = ToUtf8(Arguments.at(1));
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

void TMainForm::OpenCommandLineDocument(const std::string& path) {
  TDocumentContext& context = DocumentContext();
  // Asks first when another window has the document.
  if (!OpenDocumentAt(context, path)) return;
  // The document's own settings, by the route Open takes, before any line
  // can be typed.
  ShowOpenedDocument();
}

bool TMainForm::FormCloseQuery() {
  if (!Dm().Modified) return true;
  // Calculator mode asks only about a scratch; lines on employees' cards,
  // or a document's unsaved changes, are offered for saving as outside it.
  if (session_.Settings.CalculatorMode && ClearQuestion(Dm(), session_.State).empty()) {
    return AskYesNo("Do you want to end the program session?", TMsgResult::No);
  }
  TDocumentContext& context = DocumentContext();
  return ConfirmSaveChanges(context);
}

void TMainForm::FormClose() {
  EndRecovery();
  // The document is no longer open here.
  session_.State.Lock.Release();
  if (grid_->Attached()) grid_->WriteLayout();
  StoreWindowPlacement(this);
  Dm().CloseTimeTables();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool mayClose = false;
  // An error in either step keeps the window, and the work in it, open.
  const bool ran = RunHandler([&] {
    mayClose = FormCloseQuery();
    if (mayClose) FormClose();
  });
  if (ran && mayClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TMainForm::PrinterSetupClick() {
  QPageSetupDialog dialog(&Printer(), this);
  dialog.exec();
}

void ApplyFieldFont(QWidget* window, const TFontRecord& record) {
  const QFont font = FontFromRecord(record);
  const QColor color = FontColor(record);
  const auto apply = [&](QWidget* widget) {
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
  };
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // Dialogs the window owns are windows of their own, with their own
    // fonts (the report options keep their designed ones).
    if (widget->window() != window) continue;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
        qobject_cast<QAbstractSpinBox*>(widget)) {
      apply(widget);
    } else if (qobject_cast<QHeaderView*>(widget)) {
      // A grid's title row keeps its own face.
    } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
      apply(view);
    }
  }
}

}  // namespace horvane::app
