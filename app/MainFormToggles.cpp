// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The clock, unit and calculator-mode toggles, the menu entries that mirror
// them, and what calculator mode changes on the window.
//
// The toolbar buttons are the source of truth: after every change their
// states are written to the settings file and put in force by the settings
// dialog's SaveSettings.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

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
  SettingsForm->SaveSettings("Current");
  SyncSettingMenus();
  ApplyEntryMask();
  ShowTotals();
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
}

void TMainForm::CalculatorModeMenuClick() {
  CalculatorModeButton->setChecked(!CalculatorModeButton->isChecked());
  CalculatorModeButtonClick();
}

void TMainForm::CalculatorModeButtonClick() {
  ApplyCalculatorMode();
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
