// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TEntryPanel: the start and stop edits with their "?" buttons, the elapsed
// time of a line being edited, the card and batch totals, the pay boxes,
// Clear and "ROUNDING ON", down the left of the main window.
//
// The panel owns how its edits take keys: the mask of the entry units and
// clock in force (SetMask), typing over a full mask, Enter from one edit to
// the other. What a time means, and posting it, is the window's: it reads
// the texts, shows a refusal (ShowRefused) and a line being edited
// (ShowLine). The two edits and Clear are reached for focus moves only.
#pragma once

#include <QFrame>
#include <optional>

#include "app/PayBoxes.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace horvane::app {

class TTimeEditValidator;

class TEntryPanel final : public QFrame {
  Q_OBJECT

 public:
  explicit TEntryPanel(QWidget* parent);

  QLineEdit* StartEdit() const { return startEdit_; }
  QLineEdit* StopEdit() const { return stopEdit_; }
  QPushButton* ClearButton() const { return clearButton_; }
  // The "?" button beside `edit`.
  QToolButton* HelpButtonOf(const QLineEdit* edit) const;

  // The masks of both edits.
  void SetMask(bool entryUnits, bool clock24);
  // The texts of both total boxes.
  void ShowTotals(const QString& card, const QString& batch);
  // The pay boxes under the totals show `pay`; nothing hides them.
  void ShowPay(const std::optional<TPayTexts>& pay);
  void ShowRounding(bool on);
  // Clear shows in calculator mode only.
  void SetCalculatorMode(bool on);

  // Edit mode: both edits show a stored line and the elapsed box shows its
  // time; Escape in either edit then emits EditEscape. HideLine empties the
  // edits and hides the box again.
  void ShowLine(const QString& start, const QString& stop, const QString& elapsed);
  void HideLine();
  bool ShowsLine() const { return showsLine_; }
  void EmptyTimes();

  // A refused edit turns red and shows its "?" button; accepted again, it
  // turns white and the button hides.
  void ShowRefused(QLineEdit* edit, bool refused);
  bool IsRefused(const QLineEdit* edit) const;
  // The refused texts go, and both edits turn white.
  void ForgetRefusedTimes();

 signals:
  void ClearClicked();
  // A "?" button was clicked; `beside` is its edit.
  void HelpClicked(QLineEdit* beside);
  void EditEscape();
  // A key no time can take was typed.
  void KeyRefused();

 protected:
  // Enter moves between the edits; the undo keys reach the window when
  // the edit has no typing of its own to undo or redo.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Typing where the mask refuses the key at the cursor; true when the key
  // was taken here (or refused, with KeyRefused).
  bool TypeOver(QLineEdit* edit, const QKeyEvent& key);

  QLabel* startLabel_ = nullptr;
  QLineEdit* startEdit_ = nullptr;
  QToolButton* startHelp_ = nullptr;
  QLabel* stopLabel_ = nullptr;
  QLineEdit* stopEdit_ = nullptr;
  QToolButton* stopHelp_ = nullptr;
  QLabel* elapsedLabel_ = nullptr;
  QLineEdit* elapsedEdit_ = nullptr;
  QLineEdit* cardTotalEdit_ = nullptr;
  QLineEdit* batchTotalEdit_ = nullptr;
  TPayBoxes* payBoxes_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QLabel* roundingIndicator_ = nullptr;
  TTimeEditValidator* startValidator_ = nullptr;
  TTimeEditValidator* stopValidator_ = nullptr;
  bool showsLine_ = false;
};

}  // namespace horvane::app
