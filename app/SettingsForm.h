// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TSettingsForm: the settings dialog, and the carrier of the settings.
//
// The dialog lives from start-up to the end of the program. Its nine
// values (three font buttons, the rounding list, the tool-tip box and four
// hidden check boxes for the toggles that live on the main window) are what
// the settings file is read into and written from. The three buttons' fonts
// are the fonts in force: a font picked here is in force at once, before
// the dialog is confirmed.
#pragma once

#include <QDialog>
#include <string_view>

#include "settings/CurrentSettings.h"

class QCheckBox;
class QComboBox;
class QFontDialog;
class QLabel;
class QPushButton;
class QStatusBar;

namespace horvane::app {

class TSettingsForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TSettingsForm(QWidget* parent = nullptr);

  QPushButton* PrinterFontButton = nullptr;
  QPushButton* CaptionFontButton = nullptr;
  QPushButton* FieldFontButton = nullptr;
  QComboBox* RoundingCombo = nullptr;
  QCheckBox* ShowHints = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;
  // Hidden: the values of the main window's toggles.
  QCheckBox* EntryUnits = nullptr;
  QCheckBox* ResultUnits = nullptr;
  QCheckBox* Clock24 = nullptr;
  QCheckBox* CalculatorMode = nullptr;
  QStatusBar* StatusBar = nullptr;
  // The status bar's text: the long hint under the mouse, wrapped over two
  // lines and cut at a word beyond them, the whole hint then in its tool
  // tip.
  QLabel* StatusHint = nullptr;
  QFontDialog* FontDialog = nullptr;

  // Reads the settings file "<baseName>.ini" into the dialog's values and
  // puts them in force; the main window then shows them
  // (TMainForm::ApplySettingsInForce).
  void LoadSettings(std::string_view baseName);
  // Copies the main window's toggles into the hidden boxes, writes the
  // dialog's values to the file and puts them in force. When the file
  // cannot be written, the settings store keeps them in memory and says so
  // once; they are in force all the same.
  void SaveSettings(std::string_view baseName);
  // The dialog's values into the settings in force.
  void CopyDialogToSettings();

  // The dialog's values as a settings record.
  TCurrentSettings DialogValues() const;

  // Handlers.
  void FormShow();
  void PrinterFontButtonClick();
  void CaptionFontButtonClick();
  void FieldFontButtonClick();
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void ShowStatusHint(const QString& hint);
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PickFont(QPushButton* button, TFontRecord& record, bool fixedPitchOnly);
  void SetButtonFont(QPushButton* button, TFontRecord& record, const TFontRecord& value);

  TFontRecord printerFont_ = DialogFont();
  TFontRecord captionFont_ = DialogFont();
  TFontRecord fieldFont_ = DialogFont();
};

// The nine entries of the rounding list, "No Rounding" to "60 Minutes".
QStringList RoundingEntries();

}  // namespace horvane::app
