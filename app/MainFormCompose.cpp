// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's composition: the commands, the three panels, the status
// bar, the tab order, and which handler answers which signal. Nothing here
// touches the data module, which does not exist yet when the window is made.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/CardHistory.h"
#include "app/Commands.h"
#include "app/EntryPanel.h"
#include "app/ErrorDisplay.h"
#include "app/FontMapping.h"
#include "app/GridPanel.h"
#include "app/MainForm.h"
#include "app/ParameterPanel.h"
#include "app/PayDateEdit.h"
#include "app/PrintForms.h"
#include "app/QtText.h"
#include "recovery/RecoveryKeeper.h"

namespace horvane::app {

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), Arguments(QCoreApplication::arguments()) {
  setObjectName("MainForm");
  SetCaption(QStringLiteral("Horvane"));
  setFont(DesignedFont("MS Sans Serif", 8));
  // The designed size; the window grows freely from there, and its least
  // size shows every toolbar caption and every grid column whole
  // (UpdateMinimumSize).
  resize(639, 487);

  commands_ = new TCommands(this);
  history_ = new TCardHistory(session_, this);
  auto* central = new QWidget(this);
  central->setObjectName("ClientArea");
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  parameters_ = new TParameterPanel(central);
  layout->addWidget(parameters_);
  auto* lower = new QHBoxLayout();
  lower->setContentsMargins(0, 0, 0, 0);
  lower->setSpacing(0);
  entry_ = new TEntryPanel(central);
  grid_ = new TGridPanel(central, commands_->MakeLineMenu(central));
  lower->addWidget(entry_);
  lower->addWidget(grid_, 1);
  layout->addLayout(lower, 1);
  setCentralWidget(central);

  // The status bar shows the long part of the hint under the mouse; Qt
  // delivers the status tips of widgets and actions to it.
  statusBar()->setObjectName("StatusBar");
  statusBar()->setSizeGripEnabled(true);

  printOptions_ = new TPrintSelectionForm(this);
  printForm_ = new TPrintForm(this);

  ComposeTabOrder();
  ConnectCommands();
  ConnectPanels();
}

TMainForm::~TMainForm() {
  // The panels (the grid's model watches the time table) and the recovery
  // keeper go while the session they read is still there; Qt would delete
  // the panels only after the members, the session among them.
  Recovery.reset();
  delete takeCentralWidget();
}

void TMainForm::ComposeTabOrder() {
  setTabOrder(parameters_->DateEdit(), parameters_->EmployeeCombo());
  setTabOrder(parameters_->EmployeeCombo(), entry_->StartEdit());
  setTabOrder(entry_->StartEdit(), entry_->StopEdit());
  setTabOrder(entry_->StopEdit(), entry_->ClearButton());
}

void TMainForm::ConnectCommands() {
  TCommands& c = *commands_;
  const auto on = [this](QAction* action, void (TMainForm::*handler)()) {
    connect(action, &QAction::triggered, this, Handler(this, handler));
  };
  connect(c.Exit, &QAction::triggered, this, [this] { close(); });
  on(c.New, &TMainForm::NewButtonClick);
  on(c.Open, &TMainForm::OpenButtonClick);
  on(c.Save, &TMainForm::SaveButtonClick);
  on(c.Print, &TMainForm::PrintButtonClick);
  on(c.PrinterSetup, &TMainForm::PrinterSetupClick);
  on(c.NextCard, &TMainForm::NextCardButtonClick);
  on(c.Settings, &TMainForm::SettingsButtonClick);
  on(c.PayRules, &TMainForm::PayRulesClick);
  on(c.PayRates, &TMainForm::PayRatesClick);
  on(c.CalculatorMode, &TMainForm::SettingTogglesClick);
  on(c.Undo, &TMainForm::UndoClick);
  on(c.Redo, &TMainForm::RedoClick);
  connect(history_, &TCardHistory::Applied, this, [this](const std::vector<std::int32_t>& chosen) {
    RunHandler([&] { ShowUndoneCards(chosen); });
  });
  connect(history_, &TCardHistory::Changed, this, Handler(this, &TMainForm::ShowHistory));
  connect(history_, &TCardHistory::Failed, this, [this](const QString& message) {
    RunHandler([&] { throw std::runtime_error(ToUtf8(message)); });
    ShowModified();
  });
  ShowHistory();
  on(c.EditLine, &TMainForm::EditMenuClick);
  on(c.DeleteLines, &TMainForm::DeleteMenuClick);
  on(c.About, &TMainForm::AboutClick);
  on(c.UserGuide, &TMainForm::UserGuideClick);
  on(c.TechSupport, &TMainForm::TechSupportClick);
  on(c.Website, &TMainForm::WebsiteClick);
  connect(commands_, &TCommands::PairClicked, this, Handler(this, &TMainForm::SettingTogglesClick));
  const std::pair<QAction*, TExportKind> exports[] = {
      {c.ExportCsv, TExportKind::Csv},
      {c.ExportJson, TExportKind::Json},
      {c.ExportPdf, TExportKind::Pdf},
  };
  for (const auto& [action, kind] : exports) {
    connect(action, &QAction::triggered, this,
            [this, kind = kind] { RunHandler([this, kind] { ExportClick(kind); }); });
  }
}

void TMainForm::ConnectPanels() {
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* from, QWidget* to) { FocusChanged(from, to); });
  // The document carries the date the edit shows.
  connect(parameters_, &TParameterPanel::DateChanged, this,
          [this](std::chrono::year_month_day date) { session_.State.PayDate = date; });
  connect(entry_, &TEntryPanel::ClearClicked, this, Handler(this, &TMainForm::ClearButtonClick));
  connect(entry_, &TEntryPanel::HelpClicked, this,
          [this](QLineEdit* beside) { RunHandler([&] { FieldHelpButtonClick(beside); }); });
  connect(entry_, &TEntryPanel::EditEscape, this, Handler(this, &TMainForm::TimeEditEscape));
  connect(entry_, &TEntryPanel::KeyRefused, this, Handler(this, &TMainForm::RefuseKey));
  connect(grid_, &TGridPanel::SelectionChanged, this,
          [this](bool selecting) { RunHandler([&] { TrxGridSelectionChanged(selecting); }); });
  connect(grid_, &TGridPanel::DoubleClicked, this, Handler(this, &TMainForm::EditMenuClick));
  connect(grid_, &TGridPanel::EscapePressed, this, Handler(this, &TMainForm::TrxGridEscape));
}

}  // namespace horvane::app
