// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings in force: read at the first showing and with a document,
// changed by the toggles and the settings dialog, and shown by every part
// of the window from one value.
//
// A toggle's click reads the toolbar's choice into a copy of the settings
// in force, which the settings file then keeps and which comes into force;
// whatever comes of that, the window shows the settings in force again,
// so that the toolbar, the menu's check marks, the entry masks and the
// settings in force are one state after every route.
#include <QScopeGuard>

#include "app/Commands.h"
#include "app/EntryPanel.h"
#include "app/FontMapping.h"
#include "app/GridPanel.h"
#include "app/HorvaneApplication.h"
#include "app/MainForm.h"
#include "app/ParameterPanel.h"
#include "app/QtText.h"
#include "app/SettingsForm.h"
#include "settings/SettingsFile.h"
#include "time/DurationFormat.h"

namespace horvane::app {

void TMainForm::PutSettings(const TCurrentSettings& values, bool record) {
  const auto showInForce = qScopeGuard([this] { ApplySettingsInForce(); });
  // A file that cannot be written keeps the values in memory and says so
  // once; an error on the way leaves the settings in force as they were.
  if (record) WriteSettingsFile("Current", values);
  session_.Settings = values;
}

void TMainForm::ApplySettingsInForce() {
  ShowSettings();
  ShowTotals();
}

void TMainForm::ShowSettings() {
  commands_->ShowSettings(session_.Settings);
  parameters_->SetCalculatorMode(session_.Settings.CalculatorMode);
  entry_->SetCalculatorMode(session_.Settings.CalculatorMode);
  entry_->SetMask(session_.Settings.EntryUnits, session_.Settings.Clock24);
  entry_->ShowRounding(session_.Settings.Rounding > 0);
  // The grid's elapsed column follows the result units.
  grid_->Redraw();
  SetToolTipsEnabled(session_.Settings.ToolTips);
  // The caption font waits for the next start or the next document.
  ApplyFieldFont(this, session_.Settings.FieldFont);
}

void TMainForm::SettingTogglesClick() {
  PutSettings(commands_->ReadToggles(session_.Settings), true);
}

void TMainForm::SettingsButtonClick() {
  // However the dialog was closed (OK, Cancel, Escape), the window shows
  // the settings in force afterwards.
  const auto showInForce = qScopeGuard([this] { ApplySettingsInForce(); });
  TSettingsForm dialog(this);
  // A font picked in the dialog is in force at once.
  connect(&dialog, &TSettingsForm::FontsPicked, this,
          [this](const TCurrentSettings& values) { PutSettings(values, false); });
  const TSettingsForm::TAnswer answer = dialog.Edit(session_.Settings);
  PutSettings(answer.values, answer.confirmed);
}

void TMainForm::ApplyCaptionFont() {
  setFont(FontFromRecord(session_.Settings.CaptionFont));
  UpdateMinimumSize();
}

void TMainForm::ShowTotals() {
  const bool hundredths = !session_.Settings.ResultUnits;
  const QString card = FromUtf8(FormatDuration(session_.State.CardTotal, hundredths));
  entry_->ShowTotals(card, FromUtf8(FormatDuration(session_.State.BatchTotal, hundredths)));
  grid_->ShowCardTotal(card);
  ShowPay();
}

void TMainForm::EnableLineCommands(bool on) {
  commands_->EnableLineCommands(on);
}

}  // namespace horvane::app
