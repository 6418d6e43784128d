// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/SettingsForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include "app/ErrorDisplay.h"
#include "app/FontMapping.h"
#include "app/HintText.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "data/Prompt.h"
#include "settings/SettingsFile.h"
#include "shell/HelpRouter.h"
#include "shell/HelpTopics.h"
#include "time/Rounding.h"

namespace horvane::app {
namespace {

QPushButton* MakeFontButton(const char* name, const QString& caption, const QString& hint,
                            QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setMinimumHeight(30);
  SetHint(button, hint);
  return button;
}

QCheckBox* MakeHiddenBox(const char* name, QWidget* parent) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  box->hide();
  return box;
}

}  // namespace

QStringList RoundingEntries() {
  QStringList entries{QStringLiteral("No Rounding")};
  for (int option = 1; option < kRoundingOptionCount; ++option) {
    entries << QStringLiteral("%1 Minutes").arg(RoundingMinutes(option));
  }
  return entries;
}

TSettingsForm::TSettingsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SettingsForm");
  setWindowTitle(QStringLiteral("Settings"));
  setModal(true);
  setFont(DesignedFont("MS Sans Serif", 8));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 0);

  auto* fonts = new QGroupBox(QStringLiteral("  Fonts  "), this);
  fonts->setObjectName("FontsGroup");
  auto* fontsLayout = new QHBoxLayout(fonts);
  PrinterFontButton = MakeFontButton("PrinterFontButton", QStringLiteral("&Printer"),
                                     "Select a font for use in printed reports.", fonts);
  CaptionFontButton = MakeFontButton("CaptionFontButton", QStringLiteral("Ca&ptions"),
                                     "Select a font for the captions and buttons on screens.", fonts);
  FieldFontButton =
      MakeFontButton("FieldFontButton", QStringLiteral("&Fields"),
                     "Select a font for the input fields (items you enter) on screens.", fonts);
  fontsLayout->addWidget(PrinterFontButton);
  fontsLayout->addWidget(CaptionFontButton);
  fontsLayout->addWidget(FieldFontButton);
  layout->addWidget(fonts);

  auto* rounding = new QGroupBox(QStringLiteral("  Rounding  "), this);
  rounding->setObjectName("RoundingGroup");
  auto* roundingLayout = new QHBoxLayout(rounding);
  RoundingCombo = new QComboBox(rounding);
  RoundingCombo->setObjectName("RoundingCombo");
  RoundingCombo->setAccessibleName(QStringLiteral("Rounding"));
  RoundingCombo->setEditable(true);
  RoundingCombo->setInsertPolicy(QComboBox::NoInsert);
  RoundingCombo->setMaxVisibleItems(8);
  RoundingCombo->addItems(RoundingEntries());
  SetHint(RoundingCombo,
          "Rounding|If you want automatic rounding of entered times, select the rounding method "
          "here.");
  roundingLayout->addWidget(RoundingCombo);
  layout->addWidget(rounding);

  auto* other = new QGroupBox(QStringLiteral("  Other Settings  "), this);
  other->setObjectName("OtherSettingsGroup");
  auto* otherLayout = new QHBoxLayout(other);
  ShowHints = new QCheckBox(QStringLiteral("Show Tool-tip Hints"), other);
  ShowHints->setObjectName("ShowHints");
  ShowHints->setAccessibleName(ShowHints->text());
  SetHint(ShowHints, "Show Tool-tips|Check here if you want tool-tip hints to appear.");
  otherLayout->addWidget(ShowHints);
  layout->addWidget(other);

  auto* buttons = new QDialogButtonBox(this);
  OKButton = buttons->addButton(QDialogButtonBox::Ok);
  OKButton->setObjectName("OKButton");
  CancelButton = buttons->addButton(QDialogButtonBox::Cancel);
  CancelButton->setObjectName("CancelButton");
  HelpButton = buttons->addButton(QDialogButtonBox::Help);
  HelpButton->setObjectName("HelpButton");
  OKButton->setDefault(true);
  layout->addWidget(buttons);

  EntryUnits = MakeHiddenBox("EntryUnits", this);
  ResultUnits = MakeHiddenBox("ResultUnits", this);
  Clock24 = MakeHiddenBox("Clock24", this);
  CalculatorMode = MakeHiddenBox("CalculatorMode", this);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar1");
  StatusBar->setSizeGripEnabled(false);
  StatusHint = new QLabel(StatusBar);
  StatusHint->setObjectName("StatusHint");
  StatusHint->setWordWrap(true);
  StatusHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  StatusHint->setMinimumHeight(2 * StatusHint->fontMetrics().lineSpacing() + 2);
  StatusBar->addWidget(StatusHint, 1);
  layout->addWidget(StatusBar);

  FontDialog = new QFontDialog(this);
  FontDialog->setObjectName("FontDialog");
  FontDialog->setOption(QFontDialog::DontUseNativeDialog, true);

  SetButtonFont(PrinterFontButton, printerFont_, DialogFont());
  SetButtonFont(CaptionFontButton, captionFont_, DialogFont());
  SetButtonFont(FieldFontButton, fieldFont_, DialogFont());

  connect(PrinterFontButton, &QPushButton::clicked, this,
          Handler(this, &TSettingsForm::PrinterFontButtonClick));
  connect(CaptionFontButton, &QPushButton::clicked, this,
          Handler(this, &TSettingsForm::CaptionFontButtonClick));
  connect(FieldFontButton, &QPushButton::clicked, this,
          Handler(this, &TSettingsForm::FieldFontButtonClick));
  connect(OKButton, &QPushButton::clicked, this, Handler(this, &TSettingsForm::OKButtonClick));
  connect(CancelButton, &QPushButton::clicked, this,
          Handler(this, &TSettingsForm::CancelButtonClick));
  connect(HelpButton, &QPushButton::clicked, this, Handler(this, &TSettingsForm::HelpButtonClick));

  setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void TSettingsForm::SetButtonFont(QPushButton* button, TFontRecord& record,
                                  const TFontRecord& value) {
  record = value;
  button->setFont(FontFromRecord(value));
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, FontColor(value));
  button->setPalette(palette);
}

TCurrentSettings TSettingsForm::DialogValues() const {
  TCurrentSettings values;
  values.PrinterFont = printerFont_;
  values.CaptionFont = captionFont_;
  values.FieldFont = fieldFont_;
  values.EntryUnits = EntryUnits->isChecked();
  values.ResultUnits = ResultUnits->isChecked();
  values.Clock24 = Clock24->isChecked();
  values.CalculatorMode = CalculatorMode->isChecked();
  values.ToolTips = ShowHints->isChecked();
  // Typed text that names no entry leaves no entry selected: no rounding.
  const int typed = RoundingCombo->findText(RoundingCombo->currentText(), Qt::MatchFixedString);
  values.Rounding = typed;
  return values;
}

void TSettingsForm::CopyDialogToSettings() {
  PutSettingsInForce(DialogValues());
}

void TSettingsForm::LoadSettings(std::string_view baseName) {
  TCurrentSettings current = DialogValues();
  const TCurrentSettings read = ReadSettingsFile(baseName, current);
  // A font the file does not hold keeps the button's font as it is, an
  // underline picked in the font dialog included.
  const auto loadFont = [this](QPushButton* button, TFontRecord& record, const TFontRecord& value) {
    if (!(value == record)) SetButtonFont(button, record, value);
  };
  loadFont(PrinterFontButton, printerFont_, read.PrinterFont);
  loadFont(CaptionFontButton, captionFont_, read.CaptionFont);
  loadFont(FieldFontButton, fieldFont_, read.FieldFont);
  EntryUnits->setChecked(read.EntryUnits);
  ResultUnits->setChecked(read.ResultUnits);
  Clock24->setChecked(read.Clock24);
  CalculatorMode->setChecked(read.CalculatorMode);
  ShowHints->setChecked(read.ToolTips);
  if (read.Rounding >= 0 && read.Rounding < RoundingCombo->count()) {
    RoundingCombo->setCurrentIndex(read.Rounding);
  } else {
    RoundingCombo->setCurrentIndex(-1);
    RoundingCombo->setEditText(QString());
  }
  CopyDialogToSettings();
  // A file missing altogether gave the defaults above already. The main
  // window shows the settings in force itself once they are read.
}

void TSettingsForm::SaveSettings(std::string_view baseName) {
  if (MainForm) {
    ResultUnits->setChecked(MainForm->ResultUnitsMinsButton->isChecked());
    EntryUnits->setChecked(MainForm->EntryUnitsMinsButton->isChecked());
    Clock24->setChecked(MainForm->Clock24Button->isChecked());
    CalculatorMode->setChecked(MainForm->CalculatorModeButton->isChecked());
  }
  // A file that cannot be written keeps the values in memory (said once).
  WriteSettingsFile(baseName, DialogValues());
  CopyDialogToSettings();
}

void TSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  RunHandler([this] { FormShow(); });
}

void TSettingsForm::FormShow() {
  ApplyFieldFont(this);
  LoadSettings("Current");
  if (RoundingCombo->findText(RoundingCombo->currentText(), Qt::MatchFixedString) < 0) {
    RoundingCombo->setCurrentIndex(0);
  }
}

bool TSettingsForm::event(QEvent* event) {
  // The long part of the hint under the mouse goes to the dialog's own
  // status bar.
  if (event->type() == QEvent::StatusTip) {
    ShowStatusHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QDialog::event(event);
}

void TSettingsForm::ShowStatusHint(const QString& hint) {
  const QString shown = FitHintToLines(hint, StatusHint->fontMetrics(),
                                       StatusHint->contentsRect().width(), 2);
  StatusHint->setText(shown);
  StatusHint->setToolTip(shown == hint ? QString() : hint);
}

void TSettingsForm::keyPressEvent(QKeyEvent* event) {
  // Escape answers as Cancel does, question included.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    CancelButton->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TSettingsForm::PickFont(QPushButton* button, TFontRecord& record, bool fixedPitchOnly) {
  FontDialog->setOption(QFontDialog::MonospacedFonts, fixedPitchOnly);
  FontDialog->setCurrentFont(button->font());
  const bool confirmed = FontDialog->exec() == QDialog::Accepted;
  FontDialog->setOption(QFontDialog::MonospacedFonts, false);
  if (!confirmed) return;
  const QFont picked = FontDialog->selectedFont();
  // The record keeps what the file can hold; the button shows the whole
  // font, underline and strike-out included, until the file is read again.
  record = RecordFromFont(picked, record);
  button->setFont(picked);
  // In force at once.
  TCurrentSettings values = CurrentSettings();
  values.PrinterFont = printerFont_;
  values.CaptionFont = captionFont_;
  values.FieldFont = fieldFont_;
  PutSettingsInForce(values);
}

void TSettingsForm::PrinterFontButtonClick() {
  PickFont(PrinterFontButton, printerFont_, true);
}

void TSettingsForm::CaptionFontButtonClick() {
  PickFont(CaptionFontButton, captionFont_, false);
}

void TSettingsForm::FieldFontButtonClick() {
  PickFont(FieldFontButton, fieldFont_, false);
}

void TSettingsForm::OKButtonClick() {
  // A file that cannot be written is reported; the dialog closes anyway.
  RunHandler([this] { SaveSettings("Current"); });
  accept();
}

void TSettingsForm::CancelButtonClick() {
  if (ConfirmAction("Cancel Changes -- Are You Sure?")) LoadSettings("Current");
  reject();
}

void TSettingsForm::HelpButtonClick() {
  // The dialog stays open; the help comes up beside it.
  shell::ShowHelpTopic(shell::kHelpSettings);
}

}  // namespace horvane::app
