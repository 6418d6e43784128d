// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TMainForm: the main window.
//
// A thin shell over the data module, the time helpers and the settings:
// each handler reads its widgets, calls one operation of the core and shows
// what comes back. The window is composed in MainFormCompose.cpp, started
// and closed in MainFormLifecycle.cpp, and its toggles and calculator mode
// live in MainFormToggles.cpp.
//
// Every control carries its name as objectName, and every input an
// accessible name equal to its label, so tests and assistive tools find
// them.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "data/DocumentCommands.h"
#include "data/DocumentFile.h"
#include "data/DocumentState.h"
#include "data/SettingsLines.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolBar;
class QTimer;
class QToolButton;

namespace horvane::recovery {
class TRecoveryKeeper;
}

namespace horvane::app {

class TGridFit;
class TGridFooter;
class TPayDateEdit;
class TTimeEditValidator;
class TTrxGridModel;

class TMainForm final : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // --- the document and the card in progress --------------------------------
  // CardTotal, BatchTotal, CurrentEmployee, the document name, the employee
  // list and the pay date live here, apart from the widgets.
  TDocumentState State;
  TSettingsFileLines SettingsLines;
  // What the document commands work on; valid once DM exists.
  TDocumentContext DocumentContext();

  // --- toolbar ----------------------------------------------------------------
  QToolBar* ToolBar = nullptr;
  QAction* ExitButton = nullptr;
  QAction* NewButton = nullptr;
  QAction* OpenButton = nullptr;
  QAction* SaveButton = nullptr;
  QAction* PrintButton = nullptr;
  QAction* NextCardButton = nullptr;
  QAction* SettingsButton = nullptr;
  QAction* Clock12Button = nullptr;
  QAction* Clock24Button = nullptr;
  QAction* EntryUnitsMinsButton = nullptr;
  QAction* EntryUnits100thsButton = nullptr;
  QAction* ResultUnitsMinsButton = nullptr;
  QAction* ResultUnits100thsButton = nullptr;
  QAction* CalculatorModeButton = nullptr;
  // The group names beside the two unit pairs.
  QLabel* EntryUnitsCaption = nullptr;
  QLabel* ResultUnitsCaption = nullptr;

  // --- main menu --------------------------------------------------------------
  QAction* NewMenu = nullptr;
  QAction* OpenMenu = nullptr;
  QAction* SaveMenu = nullptr;
  QAction* ExportCsvMenu = nullptr;
  QAction* ExportJsonMenu = nullptr;
  QAction* ExportPdfMenu = nullptr;
  QAction* PrinterSetup1 = nullptr;
  QAction* PrintMenu = nullptr;
  QAction* ExitMenu = nullptr;
  QAction* EditMenu = nullptr;
  QAction* DeleteMenu = nullptr;
  QAction* SettingsMenu = nullptr;
  QAction* CalculatorModeMenu = nullptr;
  QAction* EntryUnitsMenu = nullptr;
  QAction* ResultUnitsMenu = nullptr;
  QAction* Menu24HourClock = nullptr;
  QAction* About = nullptr;
  QAction* UserGuide1 = nullptr;
  QAction* TechSupport1 = nullptr;
  QAction* VisitOurWebsite1 = nullptr;

  // --- parameter panel --------------------------------------------------------
  QFrame* ParameterPanel = nullptr;
  QLabel* PayDateLabel = nullptr;
  TPayDateEdit* PayDateEdit = nullptr;
  QLabel* EmployeeIDCaption = nullptr;
  QComboBox* EmployeeIDCombo = nullptr;

  // --- data-entry panel -------------------------------------------------------
  QFrame* DataEntryPanel = nullptr;
  QLabel* StartTimeLabel = nullptr;
  QLineEdit* StartTimeEdit = nullptr;
  QToolButton* StartFieldHelpButton = nullptr;
  QLabel* StopTimeLabel = nullptr;
  QLineEdit* StopTimeEdit = nullptr;
  QToolButton* StopFieldHelpButton = nullptr;
  QLabel* ElapsedLabel = nullptr;
  QLineEdit* ElapsedEdit = nullptr;
  QLabel* CardTotalLabel = nullptr;
  QLineEdit* CardTotalEdit = nullptr;
  QLabel* BatchTotalLabel = nullptr;
  QLineEdit* BatchTotalEdit = nullptr;
  QPushButton* ClearButton = nullptr;
  QLabel* RoundingIndicator = nullptr;

  // --- grid panel -------------------------------------------------------------
  QFrame* GridPanel = nullptr;
  QTableView* TrxGrid = nullptr;
  QToolButton* TrxGridIButton = nullptr;
  QMenu* EditDeleteMenu = nullptr;
  QAction* EditItem1 = nullptr;
  QAction* DeleteItem1 = nullptr;
  // The row under the grid that shows the card total below "Elapsed".
  TGridFooter* TrxGridFooter = nullptr;
  // Made when the window is first shown, once the data module exists.
  TTrxGridModel* TrxGridModel = nullptr;
  // Lays the columns out over the grid's width; made with the model.
  TGridFit* TrxGridFit = nullptr;

  // --- lifecycle --------------------------------------------------------------
  void FormShow();
  // True when the window may close.
  bool FormCloseQuery();
  void FormClose();
  void ExitButtonClick();
  void ExitMenuClick();
  void PrinterSetup1Click();

  // --- toggles and calculator mode -------------------------------------------
  void SettingTogglesClick();
  void EntryUnitsMenuClick();
  void ResultUnitsMenuClick();
  void Menu24HourClockClick();
  void CalculatorModeButtonClick();
  void CalculatorModeMenuClick();
  void SyncSettingMenus();
  void ApplyCalculatorMode();
  // The toolbar's toggles from the settings in force.
  void SetTogglesFromSettings();
  // Everything the window shows of the settings in force: toggles, menu
  // check marks, entry masks, calculator mode, "ROUNDING ON", hints,
  // totals and the field font (the caption font waits for the next start
  // or document). Every route that changes the settings in force ends
  // here, so that none of them can disagree.
  void ApplySettingsInForce();

  // --- settings dialog and fonts ----------------------------------------------
  void SettingsButtonClick();
  void SettingsMenuClick();
  // The window's own font becomes the caption font in force.
  void ApplyCaptionFont();
  // The window's least size from its fonts: every toolbar caption whole
  // (the grid asks for its columns itself, GridFit.h).
  void UpdateMinimumSize();
  // "ROUNDING ON" shows exactly while rounding is set.
  void ShowRoundingIndicator();

  // --- time entry ---------------------------------------------------------------
  void StartTimeEditEnter();
  void StopTimeEditEnter();
  // `to` is where the focus is going.
  void StartTimeEditExit(QWidget* to);
  void StopTimeEditExit(QWidget* to);
  void DataEntryPanelExit();
  void ClearButtonClick();
  void StartFieldHelpButtonClick();
  void StopFieldHelpButtonClick();
  void PostTimeLine();
  void FinishPendingEdit();
  // Edit mode: the edits show the one line selected in the grid, and a post
  // rewrites it. Leaving it by any route (Escape, another selection, a new
  // card, Next, Clear) empties both edits and hides the elapsed box.
  bool InEditMode() const;
  void LoadSelectedLine();
  void LeaveEditMode();
  void EmptyTimeEdits();
  // Escape in a time edit during edit mode.
  void TimeEditEscape();
  // A refused edit turns white and its "?" button hides.
  void ForgetRefusal(QLineEdit* edit);
  // The "?" button beside a time edit.
  QToolButton* FieldHelpButtonOf(const QLineEdit* edit) const;
  // When the card changes: refused texts go, both edits turn white.
  void ForgetRefusedTimes();

  // --- help, the about box and the web links (MainFormShell.cpp) ---------------
  void AboutClick();
  void UserGuide1Click();
  void TechSupport1Click();
  void VisitOurWebsite1Click();
  // Both field-help buttons: the help on typing times in the entry units
  // in force, then the focus back on the time box `beside` the button.
  void FieldHelpButtonClick(QLineEdit* beside);

  // --- employee cards and pay period -------------------------------------------
  void EmployeeIDComboExit();
  void PayDateEditExit();
  void ParameterPanelExit();
  void NextCardButtonClick();
  // The combo's list from the document's employee list.
  void ShowEmployeeList();

  // --- the grid --------------------------------------------------------------------
  void TrxGridSelectionChanged(bool selecting);
  void TrxGridDblClick();
  void TrxGridEscape();
  void TrxGridExit(QWidget* to);
  void TrxGridIButtonClick();
  void EditMenuClick();
  void DeleteMenuClick();
  // Rows selected in the grid, and an empty selection.
  int SelectedLineCount() const;
  // TimeTrx stands on the one line selected in the grid.
  void StandOnSelectedLine();
  void ClearSelection();
  // The column layout in the per-user settings, read and written.
  void ReadGridLayout();
  void WriteGridLayout();

  // --- documents ------------------------------------------------------------------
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
  // After a document was loaded: the pay date, the list, the caption and
  // the grid follow the document.
  void ShowLoadedDocument();
  // The focus after a document is opened: the date in calculator mode,
  // else the employee.
  void FocusAfterOpen();
  // The loaded document's settings come into force, and with them its
  // toggles, masks, hints, totals and fonts.
  void ApplyDocumentSettings();
  // Open, the command-line open and a restored recovery document all end
  // here: the document's settings in force first, then the pay date, the
  // list, the grid, the totals, the caption and the focus.
  void ShowOpenedDocument();

  // --- entry helpers shared by the handlers ------------------------------------
  void ApplyEntryMask();
  void ShowTotals();
  void EnableLineCommands(bool on);
  // Paints a control as refused (RefusedColours.h) or back to normal.
  static void MarkRefused(QWidget* control, bool refused);

  // --- the recovery document (MainFormRecovery.cpp) ------------------------------
  // Offers work a program left behind, then keeps this run's own recovery
  // document from a timer.
  void StartRecovery();
  // After Yes to the offer: the work shows as after Open, modified.
  void ShowRestoredWork();
  // A normal end: the recovery document goes.
  void EndRecovery();
  std::unique_ptr<recovery::TRecoveryKeeper> Recovery;
  QTimer* RecoveryTimer = nullptr;

  // The document command-line open of the first showing.
  void OpenCommandLineDocument(const std::string& path);
  // The program's arguments, its own path first; tests set their own.
  QStringList Arguments;
  // The first argument after the program's path when it names an existing
  // file; further arguments are ignored.
  std::string CommandLineFile() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ComposeActions();
  void ComposeMenus();
  void ComposeToolBar();
  void ComposeParameterPanel();
  void ComposeDataEntryPanel();
  void ComposeGridPanel();
  void ComposeTabOrder();
  QAction* MakeAction(const char* name, const QString& text, const QString& toolTip,
                      const QString& statusTip);
  void FlipPair(QAction* first, QAction* second);
  void ConnectToggleMirrors();
  void ConnectEntryHandlers();
  void ConnectCardHandlers();
  void ConnectGridHandlers();
  void ConnectDocumentHandlers();
  void ConnectExportHandlers();
  void ConnectShellHandlers();
  // The grid's model, footer and layout, once the data module exists.
  void AttachGrid();
  void PlaceGridButton();
  // Runs the exit and enter handlers of a focus move inside the window.
  void FocusChanged(QWidget* from, QWidget* to);
  // Moves the focus from inside a handler without running the handlers of
  // that move again (the focus change of the handler is abandoned).
  void RedirectFocus(QWidget* to);

  // The "Record Number" of the line the edits show in edit mode; 0 when
  // they show none.
  std::int32_t loadedRecord_ = 0;
  std::int32_t SelectedRecordNumber();
  // Typing where the mask refuses the key at the cursor; true when the key
  // was taken here (or refused with a beep and the hint).
  bool TypeOver(QLineEdit* edit, const QKeyEvent& key);
  // A key no time can take: the beep, and the form of a time in the status
  // bar for a while.
  void RefuseKey();
  static constexpr int kKeyHintMs = 6000;
  // A time edit's text as the core is to read it (TypedTime.h).
  QString TypedTimeText(const QLineEdit* edit) const;

  QActionGroup* clockGroup_ = nullptr;
  QActionGroup* entryUnitsGroup_ = nullptr;
  QActionGroup* resultUnitsGroup_ = nullptr;
  TTimeEditValidator* startValidator_ = nullptr;
  TTimeEditValidator* stopValidator_ = nullptr;
  bool centred_ = false;
  bool redirecting_ = false;
};

// Gives the data-entry controls of `window` (edits, combo boxes, date
// edits, spin boxes, grids and lists, at any depth) the field font in force
// and its colour. Does nothing until the settings have been read once.
void ApplyFieldFont(QWidget* window);

}  // namespace horvane::app
