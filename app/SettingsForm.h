// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TSettingsForm: the settings dialog.
//
// It edits a settings value given to it and answers the value to be in
// force when it closes (Edit). Three font buttons, the rounding list and
// the tool-tip box show the visible settings; the clock, units and
// calculator mode pass through unchanged, since their controls live on the
// main window. A font picked here is in force at once, before the dialog
// is confirmed (FontsPicked); the buttons show the picked font whole,
// underline and strike-out included.
#pragma once

#include <QDialog>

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

  struct TAnswer {
    // The settings to be in force.
    TCurrentSettings values;
    // True after OK: the settings file is to keep them.
    bool confirmed = false;
  };
  // Shows `values` and lets the operator change them. OK answers the
  // dialog's values; Cancel confirmed with Yes answers `values` as they
  // came; any other close answers `values` with the fonts picked meanwhile.
  TAnswer Edit(const TCurrentSettings& values);

  // The dialog's values as a settings record.
  TCurrentSettings DialogValues() const;

 signals:
  // A font was picked: `values` are the settings in force with it.
  void FontsPicked(const TCurrentSettings& values);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowValues(const TCurrentSettings& values);
  void ShowStatusHint(const QString& hint);
  void PickFont(QPushButton* button, TFontRecord& record, bool fixedPitchOnly);
  void SetButtonFont(QPushButton* button, TFontRecord& record, const TFontRecord& value);
  void OKButtonClick();
  void CancelButtonClick();

  QPushButton* printerFontButton_ = nullptr;
  QPushButton* captionFontButton_ = nullptr;
  QPushButton* fieldFontButton_ = nullptr;
  QComboBox* roundingCombo_ = nullptr;
  QCheckBox* showHints_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  // The status bar's text: the long hint under the mouse, wrapped over two
  // lines and cut at a word beyond them, the whole hint then in its tool
  // tip.
  QLabel* statusHint_ = nullptr;
  QFontDialog* fontDialog_ = nullptr;

  // The values as they came, and the values in force now (those with the
  // fonts picked).
  TCurrentSettings given_;
  TCurrentSettings inForce_;
  bool reverted_ = false;
};

// The nine entries of the rounding list, "No Rounding" to "60 Minutes".
QStringList RoundingEntries();

}  // namespace horvane::app
