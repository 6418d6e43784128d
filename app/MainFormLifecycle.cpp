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

#include "app/ErrorDisplay.h"
#include "app/FontMapping.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/PayDateEdit.h"
#include "app/PrintForms.h"
#include "app/QtText.h"
#include "app/SettingsForm.h"
#include "app/SplashForm.h"
#include "app/WindowPlacement.h"
#include "data/CardEntry.h"
#include "data/DocumentCommands.h"
#include "data/DocumentGuard.h"
#include "settings/CurrentSettings.h"
#include "settings/UserSettings.h"
#include "shell/FileAssociation.h"
#include "shell/HelpRouter.h"

namespace horvane::app {

TDocumentContext TMainForm::DocumentContext() {
  return TDocumentContext{*DM, State, SettingsLines, CurrentSettings()};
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
  // The toolbar would rather hide buttons in an overflow menu and cut
  // captions short than ask for room; here it asks for all of it.
  ToolBar->setMinimumWidth(0);
  ToolBar->setMinimumWidth(ToolBar->sizeHint().width());
}

void TMainForm::FormShow() {
  // 1. Help lives beside the program.
  shell::SetHelpFolder(shell::DefaultHelpFolder());
  // 2. The settings, and the toolbar toggles from them.
  SettingsForm->LoadSettings("Current");
  SetTogglesFromSettings();
  // 3. Hints.
  SetToolTipsEnabled(CurrentSettings().ToolTips);
  // 4.
  SetCaption(QStringLiteral("Horvane"));
  // 5. Once per run.
  TSplashForm::ShowOnce();
  // 6. Fonts.
  ApplyCaptionFont();
  ApplyFieldFont(this);
  // 7. The time table. New lines take the employee of the card in progress.
  DM->CurrentEmployee = [this] { return State.CurrentEmployee; };
  DM->OpenTimeTables();
  AttachGrid();
  // The file dialogs start in the data folder, which follows the documents.
  State.DataFolder = DataFolder();
  State.OnDataFolderChanged = [](const std::string& folder) { SetDataFolder(folder); };
  // 8.
  shell::RegisterFileType("hvn", "Horvane", "Horvane File");
  // 9. Yesterday, at this time of day.
  PayDateEdit->setDateTime(QDateTime::currentDateTime().addDays(-1));
  // 10.
  ApplyEntryMask();
  ApplyCalculatorMode();
  // 11.
  ShowRoundingIndicator();
  // 12.
  State.BatchTotal = 0;
  EnableLineCommands(false);
  // 13.
  if (const std::string path = CommandLineFile(); !path.empty()) OpenCommandLineDocument(path);
  // 14.
  SyncSettingMenus();
  // 15. After the command-line document, so that restored work replaces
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
  TDocumentContext context = DocumentContext();
  // Asks first when another window has the document.
  if (!OpenDocumentAt(context, path)) return;
  // The document's own settings, by the route Open takes, before any line
  // can be typed.
  ShowOpenedDocument();
}

bool TMainForm::FormCloseQuery() {
  if (!DM || !DM->Modified) return true;
  // Calculator mode asks only about a scratch; lines on employees' cards,
  // or a document's unsaved changes, are offered for saving as outside it.
  if (CurrentSettings().CalculatorMode && ClearQuestion(*DM, State).empty()) {
    return AskYesNo("Do you want to end the program session?", TMsgResult::No);
  }
  TDocumentContext context = DocumentContext();
  return ConfirmSaveChanges(context);
}

void TMainForm::FormClose() {
  EndRecovery();
  // The document is no longer open here.
  State.Lock.Release();
  if (TrxGridModel) WriteGridLayout();
  StoreWindowPlacement(this);
  if (DM) DM->CloseTimeTables();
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

void TMainForm::ExitButtonClick() {
  close();
}

void TMainForm::ExitMenuClick() {
  close();
}

void TMainForm::PrinterSetup1Click() {
  QPageSetupDialog dialog(&PrintForm->Printer, this);
  dialog.exec();
}

void TMainForm::SettingsButtonClick() {
  // However the dialog was closed (OK, Cancel, Escape), the window shows
  // the settings in force afterwards.
  const auto showInForce = qScopeGuard([this] { ApplySettingsInForce(); });
  SettingsForm->exec();
}

void TMainForm::SettingsMenuClick() {
  SettingsButtonClick();
}

void TMainForm::ApplyCaptionFont() {
  if (!SettingsFontsSet()) return;
  setFont(SettingsForm->CaptionFontButton->font());
  UpdateMinimumSize();
}

void TMainForm::ShowRoundingIndicator() {
  RoundingIndicator->setVisible(CurrentSettings().Rounding > 0);
}

void ApplyFieldFont(QWidget* window) {
  if (!SettingsFontsSet() || !SettingsForm) return;
  const QFont font = SettingsForm->FieldFontButton->font();
  const QColor color = FontColor(CurrentSettings().FieldFont);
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
