// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TCommands: every command of the main window, one QAction each, and the
// menu bar and toolbar that show them.
//
// A command that has both a menu entry and a toolbar button is one action
// placed in both, so the two cannot disagree about being enabled or
// checked: the menu shows the action's text, the toolbar its icon text
// (the short caption), both its hints. The action's objectName is the menu
// entry's name where it has one; the toolbar's button carries the button's
// name. The clock and unit pairs are checkable actions in exclusive groups.
//
// Where the menu and the toolbar are meant to differ, it is declared here:
// - Calculator mode holds the toolbar's New, Open and Save off while the
//   File menu keeps them (SetCalculatorMode); Next, which only the toolbar
//   has, is switched off altogether.
// - The toolbar's pair buttons select ("24 Hr" pressed while down stays
//   down); the Settings menu's entry for the pair flips it ("24 Hour Clock"
//   chosen while checked goes back to the 12-hour clock).
// - The grid's pop-up menu has its own texts for Edit and Delete; its
//   entries trigger the same commands and follow their enabled state.
//
// - Undo and Redo come first in the Edit menu and are on no toolbar; their
//   texts name the step they would undo or redo ("&Undo Delete 3 Lines"),
//   which the window's card history sets (ShowHistory).
//
// The commands know nothing of what they do: the window connects each
// action's triggered signal, and PairClicked for the pairs.
#pragma once

#include <QObject>
#include <vector>

#include "settings/CurrentSettings.h"

class QAction;
class QActionGroup;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;

namespace horvane::app {

class TCommands final : public QObject {
  Q_OBJECT

 public:
  // Makes the actions, the menu bar and the toolbar of `window`.
  explicit TCommands(QMainWindow* window);
  ~TCommands() override;

  // --- File -----------------------------------------------------------------
  QAction* New = nullptr;
  QAction* Open = nullptr;
  QAction* Save = nullptr;
  QAction* ExportCsv = nullptr;
  QAction* ExportJson = nullptr;
  QAction* ExportPdf = nullptr;
  QAction* PrinterSetup = nullptr;
  QAction* Print = nullptr;
  QAction* Exit = nullptr;
  // --- Edit -----------------------------------------------------------------
  QAction* Undo = nullptr;
  QAction* Redo = nullptr;
  // --- Edit, and the grid's pop-up menu -----------------------------------
  QAction* EditLine = nullptr;
  QAction* DeleteLines = nullptr;
  // --- the toolbar's own ----------------------------------------------------
  QAction* NextCard = nullptr;
  // --- Settings -------------------------------------------------------------
  QAction* Settings = nullptr;
  QAction* PayRules = nullptr;
  QAction* PayRates = nullptr;
  QAction* CalculatorMode = nullptr;
  QAction* Clock12 = nullptr;
  QAction* Clock24 = nullptr;
  QAction* EntryMinutes = nullptr;
  QAction* EntryHundredths = nullptr;
  QAction* ResultMinutes = nullptr;
  QAction* ResultHundredths = nullptr;
  // --- Help -----------------------------------------------------------------
  QAction* About = nullptr;
  QAction* UserGuide = nullptr;
  QAction* TechSupport = nullptr;
  QAction* Website = nullptr;

  // The grid's pop-up menu ("EditDeleteMenu"), parented to `owner`.
  QMenu* MakeLineMenu(QWidget* owner);

  // The toggles show `settings`: the pairs, calculator mode, and what
  // calculator mode holds off.
  void ShowSettings(const TCurrentSettings& settings);
  // `settings` with the clock, units and calculator mode the toggles show.
  TCurrentSettings ReadToggles(TCurrentSettings settings) const;

  // Edit and Delete, in the Edit menu and the pop-up menu alike.
  void EnableLineCommands(bool on);

  // Undo and Redo name the steps they would take ("" when there is none,
  // and the command is then off).
  void ShowHistory(const QString& undoStep, const QString& redoStep);

  // The toolbar asks for the width that shows every caption whole.
  void FitToolBar();

 signals:
  // A pair button of the toolbar, or a pair's entry in the Settings menu,
  // was clicked; the pair already shows the choice.
  void PairClicked();

 private:
  void MakeActions();
  void MakeMenus(QMainWindow* window);
  void MakeToolBar(QMainWindow* window);
  void SetCalculatorMode(bool on);

  QToolBar* toolBar_ = nullptr;
  QMenu* settingsMenu_ = nullptr;
  // The toolbar's New, Open and Save: held off in calculator mode.
  class THoldableButton;
  std::vector<THoldableButton*> heldButtons_;
  // Which pair entries the Settings menu showed checked when it opened.
  bool menuShowedClock24_ = false;
  bool menuShowedEntryHundredths_ = false;
  bool menuShowedResultHundredths_ = false;
};

}  // namespace horvane::app
