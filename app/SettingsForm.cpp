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
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include "app/DialogButtons.h"
#include "app/ErrorDisplay.h"
#include "app/FontMapping.h"
#include "app/HintText.h"
#include "app/MainForm.h"
#include "data/Prompt.h"
#include "shell/HelpRouter.h"
#include "shell/HelpTopics.h"
#include "time/Rounding.h"

namespace horvane::app {
namespace {

// Builds one font button inside the group box. Auto-default is off, so a focused font button never
// becomes the dialog's default and Enter still reaches the default button. The hint goes through
// SetHint, the same way as every other control here.
QPushButton* MakeFontButton(const char* name, const QString& caption, const QString& hint,
                            QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setMinimumHeight(30);
  SetHint(button, hint);
  return button;
}

}  // namespace

// Entry index equals the rounding option number: index 0 is no rounding, and options 1 up to
// kRoundingOptionCount - 1 follow in order, each captioned with its RoundingMinutes value.
// ShowValues and DialogValues both rely on this index-to-option match.
QStringList RoundingEntries() {
  QStringList entries{QStringLiteral("No Rounding")};
  for (int option = 1; option < kRoundingOptionCount; ++option) {
    entries << QStringLiteral("%1 Minutes").arg(RoundingMinutes(option));
  }
  return entries;
}

// The dialog is a vertical stack: the three group boxes, the button box, then the status bar. The
// zero bottom margin lets the status bar meet the dialog's lower edge.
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
  printerFontButton_ = MakeFontButton("PrinterFontButton", QStringLiteral("&Printer"),
                                      "Select a font for use in printed reports.", fonts);
  captionFontButton_ =
      MakeFontButton("CaptionFontButton", QStringLiteral("Ca&ptions"),
                     "Select a font for the captions and buttons on screens.", fonts);
  fieldFontButton_ =
      MakeFontButton("FieldFontButton", QStringLiteral("&Fields"),
                     "Select a font for the input fields (items you enter) on screens.", fonts);
  fontsLayout->addWidget(printerFontButton_);
  fontsLayout->addWidget(captionFontButton_);
  fontsLayout->addWidget(fieldFontButton_);
  layout->addWidget(fonts);

  auto* rounding = new QGroupBox(QStringLiteral("  Rounding  "), this);
  rounding->setObjectName("RoundingGroup");
  auto* roundingLayout = new QHBoxLayout(rounding);
  roundingCombo_ = new QComboBox(rounding);
  roundingCombo_->setObjectName("RoundingCombo");
  roundingCombo_->setAccessibleName(QStringLiteral("Rounding"));
  // The list is editable but never grows, because of NoInsert. Whatever is typed is matched back
  // to an entry by DialogValues.
  roundingCombo_->setEditable(true);
  roundingCombo_->setInsertPolicy(QComboBox::NoInsert);
  roundingCombo_->setMaxVisibleItems(8);
  roundingCombo_->addItems(RoundingEntries());
  SetHint(roundingCombo_,
          "Rounding|If you want automatic rounding of entered times, select the rounding method "
          "here.");
  roundingLayout->addWidget(roundingCombo_);
  layout->addWidget(rounding);

  auto* other = new QGroupBox(QStringLiteral("  Other Settings  "), this);
  other->setObjectName("OtherSettingsGroup");
  auto* otherLayout = new QHBoxLayout(other);
  showHints_ = new QCheckBox(QStringLiteral("Show Tool-tip Hints"), other);
  showHints_->setObjectName("ShowHints");
  showHints_->setAccessibleName(showHints_->text());
  SetHint(showHints_, "Show Tool-tips|Check here if you want tool-tip hints to appear.");
  otherLayout->addWidget(showHints_);
  layout->addWidget(other);

  const TDialogButtons buttons = MakeDialogButtons(this);
  okButton_ = buttons.Ok;
  cancelButton_ = buttons.Cancel;
  QPushButton* helpButton = buttons.Help;
  layout->addWidget(buttons.Box);

  auto* statusBar = new QStatusBar(this);
  statusBar->setObjectName("StatusBar1");
  statusBar->setSizeGripEnabled(false);
  statusHint_ = new QLabel(statusBar);
  statusHint_->setObjectName("StatusHint");
  statusHint_->setWordWrap(true);
  statusHint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The label needs room for two lines, the same two lines ShowStatusHint fits the hint into.
  statusHint_->setMinimumHeight(2 * statusHint_->fontMetrics().lineSpacing() + 2);
  statusBar->addWidget(statusHint_, 1);
  layout->addWidget(statusBar);

  fontDialog_ = new QFontDialog(this);
  fontDialog_->setObjectName("FontDialog");
  fontDialog_->setOption(QFontDialog::DontUseNativeDialog, true);

  // This runs only after every button, the box and the list exist, since ShowValues writes to each
  // of them. Until Edit supplies real values, the controls show a default settings record.
  ShowValues(inForce_);

  // Each font button picks into its own record of inForce_. Only the printer font is limited to
  // fixed-pitch faces.
  connect(printerFontButton_, &QPushButton::clicked, this, [this] {
    RunHandler([this] { PickFont(printerFontButton_, inForce_.PrinterFont, true); });
  });
  connect(captionFontButton_, &QPushButton::clicked, this, [this] {
    RunHandler([this] { PickFont(captionFontButton_, inForce_.CaptionFont, false); });
  });
  connect(fieldFontButton_, &QPushButton::clicked, this, [this] {
    RunHandler([this] { PickFont(fieldFontButton_, inForce_.FieldFont, false); });
  });
  connect(okButton_, &QPushButton::clicked, this, Handler(this, &TSettingsForm::OKButtonClick));
  connect(cancelButton_, &QPushButton::clicked, this,
          Handler(this, &TSettingsForm::CancelButtonClick));
  // The dialog stays open; the help comes up beside it.
  connect(helpButton, &QPushButton::clicked, this,
          [] { RunHandler([] { shell::ShowHelpTopic(shell::kHelpSettings); }); });

  // The size is the layout's hint, widened to at least 360 pixels, then fixed so the dialog cannot
  // be resized.
  setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

// The record takes the value first. The button then shows the font, and the font's colour through
// the ButtonText role of the button's palette.
void TSettingsForm::SetButtonFont(QPushButton* button, TFontRecord& record,
                                  const TFontRecord& value) {
  record = value;
  button->setFont(FontFromRecord(value));
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, FontColor(value));
  button->setPalette(palette);
}

// The three fonts are copied into inForce_ through SetButtonFont. The other fields of inForce_ are
// not touched here. Example: a Rounding of 12 with a nine-entry list selects index 0.
void TSettingsForm::ShowValues(const TCurrentSettings& values) {
  SetButtonFont(printerFontButton_, inForce_.PrinterFont, values.PrinterFont);
  SetButtonFont(captionFontButton_, inForce_.CaptionFont, values.CaptionFont);
  SetButtonFont(fieldFontButton_, inForce_.FieldFont, values.FieldFont);
  showHints_->setChecked(values.ToolTips);
  // A rounding the list does not hold shows as "No Rounding".
  roundingCombo_->setCurrentIndex(
      values.Rounding >= 0 && values.Rounding < roundingCombo_->count() ? values.Rounding : 0);
}

// Starting from inForce_ carries over the picked fonts and the settings this dialog does not show.
// MatchFixedString ignores case, so typed "15 minutes" finds "15 Minutes". When nothing matches,
// findText answers -1.
TCurrentSettings TSettingsForm::DialogValues() const {
  TCurrentSettings values = inForce_;
  values.ToolTips = showHints_->isChecked();
  // Typed text that names no entry leaves no entry selected: no rounding.
  values.Rounding = roundingCombo_->findText(roundingCombo_->currentText(), Qt::MatchFixedString);
  return values;
}

// given_ is kept for a Cancel answered with Yes. inForce_ and reverted_ are reset, so fonts picked
// or a revert from an earlier Edit do not carry over.
TSettingsForm::TAnswer TSettingsForm::Edit(const TCurrentSettings& values) {
  given_ = values;
  inForce_ = values;
  reverted_ = false;
  ShowValues(values);
  ApplyFieldFont(this, values.FieldFont);
  // Centred on the screen, over the window that asked.
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  // exec blocks until accept or reject. Only an accept answers the controls' values and true.
  if (exec() == QDialog::Accepted) return {DialogValues(), true};
  return {reverted_ ? given_ : inForce_, false};
}

bool TSettingsForm::event(QEvent* event) {
  // The long part of the hint under the mouse goes to the dialog's own
  // status bar.
  if (event->type() == QEvent::StatusTip) {
    // Returning true marks the tip as handled, so it goes no further.
    ShowStatusHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QDialog::event(event);
}

void TSettingsForm::ShowStatusHint(const QString& hint) {
  const QString shown =
      FitHintToLines(hint, statusHint_->fontMetrics(), statusHint_->contentsRect().width(), 2);
  statusHint_->setText(shown);
  // The tool tip holds the whole hint only when the shown text was cut. Otherwise an empty string
  // clears any earlier tool tip.
  statusHint_->setToolTip(shown == hint ? QString() : hint);
}

void TSettingsForm::keyPressEvent(QKeyEvent* event) {
  // Escape answers as Cancel does, question included.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // click() takes the same path as a mouse click on Cancel, so reverted_ is set the same way.
    // Returning here keeps QDialog's own Escape handling, which would reject without asking.
    cancelButton_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The shared font dialog opens on the button's current font. The fixed-pitch filter is set only
// for this pick and cleared straight after exec, so it cannot leak into the next pick. A cancelled
// pick changes nothing.
void TSettingsForm::PickFont(QPushButton* button, TFontRecord& record, bool fixedPitchOnly) {
  fontDialog_->setOption(QFontDialog::MonospacedFonts, fixedPitchOnly);
  fontDialog_->setCurrentFont(button->font());
  const bool confirmed = fontDialog_->exec() == QDialog::Accepted;
  fontDialog_->setOption(QFontDialog::MonospacedFonts, false);
  if (!confirmed) return;
  const QFont picked = fontDialog_->selectedFont();
  // The record keeps what the file can hold; the button shows the whole
  // font, underline and strike-out included.
  record = RecordFromFont(picked, record);
  button->setFont(picked);
  // `record` is a member of inForce_, so the emitted values already hold the new font.
  emit FontsPicked(inForce_);
}

void TSettingsForm::OKButtonClick() {
  accept();
}

void TSettingsForm::CancelButtonClick() {
  // The dialog is rejected whatever the answer. The answer only decides what Edit returns: Yes
  // gives given_, anything else gives inForce_ with the picked fonts.
  reverted_ = ConfirmAction("Cancel Changes -- Are You Sure?");
  reject();
}

}  // namespace horvane::app
