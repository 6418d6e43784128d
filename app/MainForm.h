// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TMainForm: the main window, a frame around the commands and three panels.
//
// The frame composes the menus and toolbar (TCommands), the parameter
// panel, the entry panel and the grid panel, and runs the handlers that
// join them: each reads what a panel holds, calls one operation of the
// core on the document and shows what comes back. Which object owns what,
// and how a command travels from a key to the data module and back to the
// screen, is told in app/README.md.
//
// The handlers live by subject: composition in MainFormCompose.cpp, the
// first showing and closing in MainFormLifecycle.cpp, the settings in force
// in MainFormToggles.cpp, time entry in MainFormEntry.cpp, cards in
// MainFormCards.cpp, the grid in MainFormGrid.cpp, documents in
// MainFormDocument.cpp and MainFormExport.cpp, recovery in
// MainFormRecovery.cpp, help in MainFormShell.cpp, pay in MainFormPay.cpp.
//
// Every control carries its name as objectName, and every input an
// accessible name equal to its label, so tests and assistive tools find
// them.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "data/CardStep.h"
#include "data/DocumentCommands.h"
#include "data/DocumentFile.h"
#include "data/DocumentState.h"
#include "data/Session.h"
#include "data/SettingsLines.h"
#include "settings/CurrentSettings.h"

class QLineEdit;
class QPrinter;
class QTimer;

namespace horvane::recovery {
class TRecoveryKeeper;
}

namespace horvane::app {

class TCardHistory;
class TCommands;
class TEntryPanel;
class TGridPanel;
class TParameterPanel;
class TPrintForm;
class TPrintSelectionForm;

class TMainForm final : public QMainWindow {
  Q_OBJECT

 private:
  // First, so that they outlive everything of the window that reads them:
  // the record of the settings in force, the user's "Current.ini", which a
  // save puts into the document and a load writes back; then the session.
  TSettingsFileLines settingsLines_;
  TSession session_{settingsLines_};

 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // --- the document ----------------------------------------------------------
  // The open document: the time card data module, the document state
  // (totals, current employee, name, employee list, pay date) and the
  // settings in force, apart from the widgets.
  TSession& Session() { return session_; }
  TDM& Dm() { return session_.Dm; }
  // What the document commands work on; the tables are open once the
  // window was shown.
  TDocumentContext& DocumentContext() { return session_.Context(); }
  const TCurrentSettings& Settings() const { return session_.Settings; }

  // The commands of the menus and the toolbar.
  TCommands& Commands() { return *commands_; }
  // The undo history of the cards.
  TCardHistory& History() { return *history_; }
  // The printer the report goes to.
  QPrinter& Printer();

  // Lines selected in the grid.
  int SelectedLineCount() const;

  // The program's arguments, its own path first; tests set their own.
  QStringList Arguments;
  // The first argument after the program's path when it names an existing
  // file; further arguments are ignored.
  std::string CommandLineFile() const;

  // Opens the document at `path` as the first showing does for one named on
  // the command line.
  void OpenCommandLineDocument(const std::string& path);

  // The recovery document of this run, from the first showing on.
  std::unique_ptr<recovery::TRecoveryKeeper> Recovery;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // --- composition (MainFormCompose.cpp) ------------------------------------
  void ComposeTabOrder();
  void ConnectCommands();
  void ConnectPanels();

  // --- lifecycle (MainFormLifecycle.cpp) -------------------------------------
  void FormShow();
  // True when the window may close.
  bool FormCloseQuery();
  void FormClose();
  void PrinterSetupClick();
  // The window's least size from its fonts: every toolbar caption whole
  // (the grid asks for its columns itself, GridFit.h).
  void UpdateMinimumSize();

  // --- the settings in force (MainFormToggles.cpp) ---------------------------
  // `values` come into force; with `record`, the settings file keeps them
  // (a file that cannot be written is said once; they are in force all
  // the same). The window then shows them.
  void PutSettings(const TCurrentSettings& values, bool record);
  // Everything the window shows of the settings in force: toggles, menu
  // check marks, entry masks, calculator mode, "ROUNDING ON", hints,
  // totals and the field font (the caption font waits for the next start
  // or document). Every route that changes the settings ends here, so
  // that none of them can disagree.
  void ApplySettingsInForce();
  // The same without the totals, which a first start leaves empty.
  void ShowSettings();
  // A clock or unit pair, or calculator mode, was clicked.
  void SettingTogglesClick();
  void SettingsButtonClick();
  // The window's own font becomes the caption font in force.
  void ApplyCaptionFont();
  // The card and batch totals in the result units in force.
  void ShowTotals();
  // Edit and Delete follow the grid's selection.
  void EnableLineCommands(bool on);

  // --- time entry (MainFormEntry.cpp) ---------------------------------------
  void StartTimeEditEnter();
  void StopTimeEditEnter();
  // `to` is where the focus is going.
  void StartTimeEditExit(QWidget* to);
  void StopTimeEditExit(QWidget* to);
  void DataEntryPanelExit();
  void ClearButtonClick();
  void PostTimeLine();
  void FinishPendingEdit();
  // Edit mode: the edits show the one line selected in the grid, and a post
  // rewrites it. Leaving it by any route (Escape, another selection, a new
  // card, Next, Clear) empties both edits and hides the elapsed box.
  bool InEditMode() const { return loadedRecord_ != 0; }
  void LoadSelectedLine();
  void LeaveEditMode();
  // Escape in a time edit during edit mode.
  void TimeEditEscape();
  // A key no time can take: the beep, and the form of a time in the status
  // bar for a while.
  void RefuseKey();
  static constexpr int kKeyHintMs = 6000;
  // A time edit's text as the core is to read it (TypedTime.h).
  std::string TypedTimeText(const QLineEdit* edit) const;
  // Runs the exit and enter handlers of a focus move inside the window.
  void FocusChanged(QWidget* from, QWidget* to);
  // Moves the focus from inside a handler without running the handlers of
  // that move again (the focus change of the handler is abandoned).
  void RedirectFocus(QWidget* to);

  // --- employee cards and pay period (MainFormCards.cpp) ---------------------
  void EmployeeIDComboExit();
  void PayDateEditExit();
  void ParameterPanelExit();
  void NextCardButtonClick();

  // --- the grid (MainFormGrid.cpp) ------------------------------------------
  void TrxGridSelectionChanged(bool selecting);
  void TrxGridEscape();
  void TrxGridExit(QWidget* to);
  void EditMenuClick();
  void DeleteMenuClick();
  // The time table stands on the one line selected in the grid.
  void StandOnSelectedLine();
  // Its record number; 0 unless exactly one line is selected.
  std::int32_t SelectedRecordNumber();
  void ClearSelection();

  // --- documents (MainFormDocument.cpp, MainFormExport.cpp) -------------------
  void NewButtonClick();
  void OpenButtonClick();
  void SaveButtonClick();
  void PrintButtonClick();
  // File > Export: the lines as CSV or JSON, or the report as a PDF, from
  // what the window holds now, saved or not.
  void ExportClick(TExportKind kind);
  // The caption, "Horvane - " and the document name or "Horvane" alone,
  // with the desktop's mark while the lines hold unsaved changes.
  void SetCaption(const QString& caption);
  void ShowCaption();
  // The mark alone, from the data module's Modified.
  void ShowModified();
  // Open, the command-line open and a restored recovery document all end
  // here: the document's settings in force first, then the pay date, the
  // list, the grid, the totals, the caption and the focus.
  void ShowOpenedDocument();

  // --- pay (MainFormPay.cpp) -------------------------------------------------
  // Settings > Pay Rules and Pay Rates: the dialog edits the session's pay
  // data; a confirmed change marks the document modified and shows the
  // pay boxes again.
  void PayRulesClick();
  void PayRatesClick();
  // `pay` becomes the session's pay data: the document is modified.
  void PutPay(const TPayData& pay);
  // The pay boxes of the current card and the batch, or none while no
  // employee has a rate; ShowTotals ends here.
  void ShowPay();

  // --- undo and redo (MainFormHistory.cpp) -----------------------------------
  // Ctrl+Z and the Edit menu: typing in a time edit is undone first, as a
  // line edit does; then the changes to the cards.
  void UndoClick();
  void RedoClick();
  // Keeps a step of the cards just done in the history.
  void KeepStep(TCardStep step);
  // After an undo or redo: the list, the card, the grid, the totals and
  // the caption's mark show the cards again.
  void ShowUndoneCards(const std::vector<std::int32_t>& chosen);
  // Undo and Redo name what they would take.
  void ShowHistory();

  // --- the recovery document (MainFormRecovery.cpp) ---------------------------
  // Offers work a program left behind, then keeps this run's own recovery
  // document from a timer.
  void StartRecovery();
  // A normal end: the recovery document goes.
  void EndRecovery();

  // --- help, the about box and the web links (MainFormShell.cpp) ---------------
  void AboutClick();
  void UserGuideClick();
  void TechSupportClick();
  void WebsiteClick();
  // Both field-help buttons: the help on typing times in the entry units
  // in force, then the focus back on the time box `beside` the button.
  void FieldHelpButtonClick(QLineEdit* beside);

  TCommands* commands_ = nullptr;
  TCardHistory* history_ = nullptr;
  TParameterPanel* parameters_ = nullptr;
  TEntryPanel* entry_ = nullptr;
  TGridPanel* grid_ = nullptr;
  TPrintSelectionForm* printOptions_ = nullptr;
  TPrintForm* printForm_ = nullptr;
  QTimer* recoveryTimer_ = nullptr;
  // The "Record Number" of the line the edits show in edit mode; 0 when
  // they show none.
  std::int32_t loadedRecord_ = 0;
  bool centred_ = false;
  bool redirecting_ = false;
};

// Gives the data-entry controls of `window` (edits, combo boxes, date
// edits, spin boxes, grids and lists, at any depth) the field font
// `font` and its colour.
void ApplyFieldFont(QWidget* window, const TFontRecord& font);

}  // namespace horvane::app
