// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The clock, unit and calculator-mode toggles, the menu entries that mirror
// them, and what calculator mode changes on the window.
//
// A toggle's click writes the toolbar's state to the settings file and puts
// it in force (the settings dialog's SaveSettings); whatever comes of that,
// the window then shows the settings in force again, so that the toolbar,
// the menu's check marks, the entry masks and the settings in force are one
// state after every route. The menu entries follow their buttons by signal.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/SettingsForm.h"
#include "app/TimeEditValidator.h"
#include "app/GridFooter.h"
#include "app/TrxGridModel.h"
#include "settings/CurrentSettings.h"
#include "time/DurationFormat.h"

namespace horvane::app {

void TMainForm::SettingTogglesClick() {
  // A file that cannot be written keeps the settings in force as they
  // were, and then the toolbar goes back to them.
  const auto showInForce = qScopeGuard([this] { ApplySettingsInForce(); });
  SettingsForm->SaveSettings("Current");
}

void TMainForm::SetTogglesFromSettings() {
  const TCurrentSettings& settings = CurrentSettings();
  (settings.ResultUnits ? ResultUnitsMinsButton : ResultUnits100thsButton)->setChecked(true);
  (settings.EntryUnits ? EntryUnitsMinsButton : EntryUnits100thsButton)->setChecked(true);
  (settings.Clock24 ? Clock24Button : Clock12Button)->setChecked(true);
  CalculatorModeButton->setChecked(settings.CalculatorMode);
}

void TMainForm::ApplySettingsInForce() {
  SetTogglesFromSettings();
  SyncSettingMenus();
  ApplyEntryMask();
  ApplyCalculatorMode();
  ShowRoundingIndicator();
  SetToolTipsEnabled(CurrentSettings().ToolTips);
  ShowTotals();
  // The caption font waits for the next start or the next document.
  ApplyFieldFont(this);
}

void TMainForm::FlipPair(QAction* first, QAction* second) {
  if (first->isChecked()) {
    second->setChecked(true);
  } else {
    first->setChecked(true);
  }
}

void TMainForm::EntryUnitsMenuClick() {
  FlipPair(EntryUnitsMinsButton, EntryUnits100thsButton);
  SettingTogglesClick();
}

void TMainForm::ResultUnitsMenuClick() {
  FlipPair(ResultUnitsMinsButton, ResultUnits100thsButton);
  SettingTogglesClick();
}

void TMainForm::Menu24HourClockClick() {
  FlipPair(Clock12Button, Clock24Button);
  SettingTogglesClick();
}

void TMainForm::SyncSettingMenus() {
  EntryUnitsMenu->setChecked(EntryUnits100thsButton->isChecked());
  ResultUnitsMenu->setChecked(ResultUnits100thsButton->isChecked());
  Menu24HourClock->setChecked(Clock24Button->isChecked());
  CalculatorModeMenu->setChecked(CalculatorModeButton->isChecked());
}

void TMainForm::ConnectToggleMirrors() {
  // However a button changes (a click, a menu entry, settings read from a
  // file or a document), its menu entry shows the same state.
  connect(Clock24Button, &QAction::toggled, Menu24HourClock, &QAction::setChecked);
  connect(EntryUnits100thsButton, &QAction::toggled, EntryUnitsMenu, &QAction::setChecked);
  connect(ResultUnits100thsButton, &QAction::toggled, ResultUnitsMenu, &QAction::setChecked);
  connect(CalculatorModeButton, &QAction::toggled, CalculatorModeMenu, &QAction::setChecked);
}

void TMainForm::CalculatorModeMenuClick() {
  CalculatorModeButton->setChecked(!CalculatorModeButton->isChecked());
  CalculatorModeButtonClick();
}

void TMainForm::CalculatorModeButtonClick() {
  const auto showInForce = qScopeGuard([this] { ApplySettingsInForce(); });
  SettingsForm->SaveSettings("Current");
}

void TMainForm::ApplyCalculatorMode() {
  const bool on = CalculatorModeButton->isChecked();
  CalculatorModeMenu->setChecked(on);
  // The text typed in the combo stays; it is only out of reach.
  EmployeeIDCombo->setEnabled(!on);
  QPalette palette = EmployeeIDCombo->palette();
  palette.setColor(QPalette::Base, on ? palette.color(QPalette::Window) : QColor(Qt::white));
  EmployeeIDCombo->setPalette(palette);
  EmployeeIDCaption->setEnabled(!on);
  ClearButton->setVisible(on);
  for (QAction* action : {NewButton, OpenButton, NextCardButton, SaveButton}) {
    action->setEnabled(!on);
  }
}

void TMainForm::ApplyEntryMask() {
  const TCurrentSettings& settings = CurrentSettings();
  startValidator_->SetMask(settings.EntryUnits, settings.Clock24);
  stopValidator_->SetMask(settings.EntryUnits, settings.Clock24);
  // The grid's elapsed column follows the result units.
  TrxGrid->viewport()->update();
}

void TMainForm::ShowTotals() {
  const bool hundredths = !CurrentSettings().ResultUnits;
  CardTotalEdit->setText(QString::fromStdString(FormatDuration(State.CardTotal, hundredths)));
  BatchTotalEdit->setText(QString::fromStdString(FormatDuration(State.BatchTotal, hundredths)));
  TrxGridFooter->SetCellText(TTrxGridModel::kElapsedColumn, CardTotalEdit->text());
}

void TMainForm::EnableLineCommands(bool on) {
  for (QAction* action : {EditMenu, DeleteMenu, EditItem1, DeleteItem1}) action->setEnabled(on);
}

}  // namespace horvane::app
