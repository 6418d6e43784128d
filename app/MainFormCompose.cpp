// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's composition: actions, menus, toolbar, the three panels,
// the status bar and the tab order. Nothing here touches the data module,
// which does not exist yet when the window is made.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/EmployeeIdValidator.h"
#include "app/ErrorDisplay.h"
#include "app/FontMapping.h"
#include "app/GridFooter.h"
#include "app/HintText.h"
#include "app/MainForm.h"
#include "app/PayDateEdit.h"
#include "app/TimeEditValidator.h"
#include "app/ToolGlyphs.h"
#include "recovery/RecoveryKeeper.h"

namespace horvane::app {
namespace {

// Designed colours: white entry edits, yellow read-only boxes, the red of
// "ROUNDING ON".
void SetBase(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, color);
  palette.setColor(QPalette::Text, Qt::black);
  widget->setPalette(palette);
}

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// The name of a group of toolbar buttons, beside the group.
QLabel* MakeGroupCaption(const char* name, const QString& text, QWidget* parent) {
  QLabel* label = MakeLabel(name, text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(4, 0, 2, 0);
  return label;
}

QLineEdit* MakeEdit(const char* name, const QString& label, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAccessibleName(label);
  return edit;
}

// A read-only yellow box the tab key passes by.
QLineEdit* MakeResultBox(const char* name, const QString& label, QWidget* parent) {
  QLineEdit* box = MakeEdit(name, label, parent);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  box->setAlignment(Qt::AlignRight);
  SetBase(box, Qt::yellow);
  return box;
}

QToolButton* MakeFieldHelpButton(const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(QStringLiteral("?"));
  button->setAccessibleName(QStringLiteral("Help"));
  button->setToolTip(QStringLiteral("Help"));
  button->setStatusTip(QStringLiteral("How to enter a time."));
  // A click must leave the focus where it was: the edit beside it.
  button->setFocusPolicy(Qt::NoFocus);
  // A framed button, so that it reads as one; its size follows the edit's
  // height (ComposeDataEntryPanel).
  button->setAutoRaise(false);
  QSizePolicy policy = button->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  button->setSizePolicy(policy);
  button->hide();
  return button;
}

void KeepPlaceWhenHidden(QWidget* widget) {
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
}

}  // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), Arguments(QCoreApplication::arguments()) {
  setObjectName("MainForm");
  SetCaption(QStringLiteral("Horvane"));
  setFont(DesignedFont("MS Sans Serif", 8));
  // The designed size; the window grows freely from there, and its least
  // size shows every toolbar caption and every grid column whole
  // (UpdateMinimumSize).
  resize(639, 487);

  ComposeActions();
  ComposeMenus();
  ComposeToolBar();

  auto* central = new QWidget(this);
  central->setObjectName("ClientArea");
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ComposeParameterPanel();
  layout->addWidget(ParameterPanel);
  auto* lower = new QHBoxLayout();
  lower->setContentsMargins(0, 0, 0, 0);
  lower->setSpacing(0);
  ComposeDataEntryPanel();
  ComposeGridPanel();
  lower->addWidget(DataEntryPanel);
  lower->addWidget(GridPanel, 1);
  layout->addLayout(lower, 1);
  setCentralWidget(central);

  // The status bar shows the long part of the hint under the mouse; Qt
  // delivers the status tips of widgets and actions to it.
  statusBar()->setObjectName("StatusBar");
  statusBar()->setSizeGripEnabled(true);

  ComposeTabOrder();
  ConnectEntryHandlers();
  ConnectCardHandlers();
  ConnectGridHandlers();
  ConnectDocumentHandlers();
  ConnectExportHandlers();
  ConnectShellHandlers();
  ConnectToggleMirrors();
}

TMainForm::~TMainForm() = default;

QAction* TMainForm::MakeAction(const char* name, const QString& text, const QString& toolTip,
                               const QString& statusTip) {
  auto* action = new QAction(text, this);
  action->setObjectName(name);
  SetHint(action, toolTip, statusTip);
  return action;
}

void TMainForm::ComposeActions() {
  // Toolbar buttons: caption, tool tip (short hint), status text (long hint).
  ExitButton = MakeAction("ExitButton", "E&xit", "Exit", "Exit Program.");
  NewButton = MakeAction("NewButton", "&New", "New File", "Delete all lines and begin a new file.");
  OpenButton = MakeAction("OpenButton", "&Open", "Open File", "Open a previously saved data file.");
  SaveButton = MakeAction("SaveButton", "&Save", "Save File", "Save to a data file.");
  PrintButton = MakeAction("PrintButton", "&Print", "Print", "Print (or preview) this data file.");
  NextCardButton = MakeAction("NextCardButton", "&Next", "Next Employee",
                              "Click Next to move to the next employee.");
  SettingsButton = MakeAction("SettingsButton", "Se&ttings", "Settings",
                              "Make or change settings and program options.");
  Clock12Button = MakeAction("Clock12Button", "12 Hr", "Select 12-hour Clock",
                             "Selects the standard 12-hour clock for data entry.");
  Clock24Button = MakeAction("Clock24Button", "24 Hr", "Select 24-hour Clock",
                             "Selects the standard 24-hour clock for data entry.");
  EntryUnitsMinsButton = MakeAction("EntryUnitsMinsButton", "Mins", "Select Minutes as Entry Units",
                                    "Selects hours and minutes (HH:MM) for data entry.");
  EntryUnits100thsButton =
      MakeAction("EntryUnits100thsButton", "100ths", "Select 100ths as Entry Units",
                 "Selects hours and 100ths (HH.hh) for data entry.");
  ResultUnitsMinsButton =
      MakeAction("ResultUnitsMinsButton", "Mins", "Select Minutes as Result Units",
                 "Selects hours and minutes (HH:MM) for results display.");
  ResultUnits100thsButton =
      MakeAction("ResultUnits100thsButton", "100ths", "Select 100ths as Result Units",
                 "Selects hours and 100ths (HH.hh) for result display.");
  CalculatorModeButton = MakeAction("CalculatorModeButton", "Calc", "Calculator Mode",
                                    "Switch calculator mode on/off.");

  ExitButton->setIcon(GlyphIcon(TGlyph::Exit));
  NewButton->setIcon(GlyphIcon(TGlyph::New));
  OpenButton->setIcon(GlyphIcon(TGlyph::Open));
  SaveButton->setIcon(GlyphIcon(TGlyph::Save));
  PrintButton->setIcon(GlyphIcon(TGlyph::Print));
  NextCardButton->setIcon(GlyphIcon(TGlyph::Next));
  SettingsButton->setIcon(GlyphIcon(TGlyph::Settings));
  Clock12Button->setIcon(GlyphIcon(TGlyph::Clock, QStringLiteral("12")));
  Clock24Button->setIcon(GlyphIcon(TGlyph::Clock, QStringLiteral("24")));
  EntryUnitsMinsButton->setIcon(GlyphIcon(TGlyph::Minutes));
  EntryUnits100thsButton->setIcon(GlyphIcon(TGlyph::Hundredths));
  ResultUnitsMinsButton->setIcon(GlyphIcon(TGlyph::Minutes));
  ResultUnits100thsButton->setIcon(GlyphIcon(TGlyph::Hundredths));
  CalculatorModeButton->setIcon(GlyphIcon(TGlyph::Calculator));

  // The captions' mnemonics work from anywhere in the window where they do
  // not meet a menu's: Alt+S opens the Settings menu (Save has Ctrl+S), and
  // Alt+N belongs to Next, the key an operator presses card after card (New
  // has Ctrl+N).
  ExitButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
  OpenButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
  PrintButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
  NextCardButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
  SettingsButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_T));

  // Three radio pairs; the calculator button stands alone, up or down.
  const auto pair = [this](QActionGroup*& group, QAction* first, QAction* second) {
    group = new QActionGroup(this);
    group->setExclusive(true);
    for (QAction* action : {first, second}) {
      action->setCheckable(true);
      group->addAction(action);
    }
    first->setChecked(true);
  };
  pair(clockGroup_, Clock12Button, Clock24Button);
  pair(entryUnitsGroup_, EntryUnitsMinsButton, EntryUnits100thsButton);
  pair(resultUnitsGroup_, ResultUnitsMinsButton, ResultUnits100thsButton);
  CalculatorModeButton->setCheckable(true);

  // Main menu entries.
  NewMenu = MakeAction("NewMenu", "&New", "New File", "Delete all lines and begin a new file.");
  NewMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  OpenMenu = MakeAction("OpenMenu", "&Open", "Open File", "Open a previously saved data file.");
  OpenMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  SaveMenu = MakeAction("SaveMenu", "&Save", "Save File", "Save to a data file.");
  SaveMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  ExportCsvMenu = MakeAction("ExportCsvMenu", "Export &CSV...", "Export CSV",
                             "Write every line to a CSV file.");
  ExportJsonMenu = MakeAction("ExportJsonMenu", "Export &JSON...", "Export JSON",
                              "Write the pay period and every line to a JSON file.");
  ExportPdfMenu = MakeAction("ExportPdfMenu", "Export P&DF...", "Export PDF",
                             "Write the time card report to a PDF file.");
  PrinterSetup1 = MakeAction("PrinterSetup1", "Printer Set&up", "Printer Setup",
                             "Choose the printer and the page.");
  PrinterSetup1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
  PrintMenu = MakeAction("PrintMenu", "&Print", "Print", "Print (or preview) this data file.");
  PrintMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  ExitMenu = MakeAction("ExitMenu", "E&xit", "Exit", "Exit Program.");
  ExitMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  EditMenu = MakeAction("EditMenu", "&Edit Item", "Edit Item", "Edit the selected item.");
  EditMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  DeleteMenu = MakeAction("DeleteMenu", "&Delete Item (s)", "Delete Item", "Delete the selected item.");
  DeleteMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  SettingsMenu = MakeAction("SettingsMenu", "Settings and Preferences", "Settings",
                            "Make or change settings and program options.");
  CalculatorModeMenu = MakeAction("CalculatorModeMenu", "Calculator Mode", "Calculator Mode",
                                  "Switch calculator mode on/off.");
  EntryUnitsMenu = MakeAction("EntryUnitsMenu", "Entry Units Hours/100ths", "Entry Units",
                              "Enter times as hours and 100ths (HH.hh).");
  ResultUnitsMenu = MakeAction("ResultUnitsMenu", "Result Units Hours/100ths", "Result Units",
                               "Show results as hours and 100ths (HH.hh).");
  Menu24HourClock = MakeAction("Menu24HourClock", "24 Hour Clock", "24 Hour Clock",
                               "Enter times on the 24-hour clock.");
  for (QAction* action : {CalculatorModeMenu, EntryUnitsMenu, ResultUnitsMenu, Menu24HourClock}) {
    action->setCheckable(true);
  }
  About = MakeAction("About", "About", "About", "About Horvane.");
  UserGuide1 = MakeAction("UserGuide1", "User Guide", "User Guide", "The Horvane user guide.");
  TechSupport1 = MakeAction("TechSupport1", "Technical Support", "Technical Support",
                            "Technical support on the web.");
  VisitOurWebsite1 = MakeAction("VisitOurWebsite1", "Visit Our Website", "Visit Our Website",
                                "The Horvane home page.");

  EditItem1 = MakeAction("EditItem1", "Edit Item", "Edit Item", "Edit the selected item.");
  DeleteItem1 = MakeAction("DeleteItem1", "Delete Item(s)", "Delete Item", "Delete the selected item.");

  connect(ExitButton, &QAction::triggered, this, Handler(this, &TMainForm::ExitButtonClick));
  connect(ExitMenu, &QAction::triggered, this, Handler(this, &TMainForm::ExitMenuClick));
  connect(PrinterSetup1, &QAction::triggered, this, Handler(this, &TMainForm::PrinterSetup1Click));
  for (QAction* toggle : {Clock12Button, Clock24Button, EntryUnitsMinsButton, EntryUnits100thsButton,
                          ResultUnitsMinsButton, ResultUnits100thsButton}) {
    connect(toggle, &QAction::triggered, this, Handler(this, &TMainForm::SettingTogglesClick));
  }
  connect(CalculatorModeButton, &QAction::triggered, this,
          Handler(this, &TMainForm::CalculatorModeButtonClick));
  connect(CalculatorModeMenu, &QAction::triggered, this,
          Handler(this, &TMainForm::CalculatorModeMenuClick));
  connect(EntryUnitsMenu, &QAction::triggered, this, Handler(this, &TMainForm::EntryUnitsMenuClick));
  connect(ResultUnitsMenu, &QAction::triggered, this,
          Handler(this, &TMainForm::ResultUnitsMenuClick));
  connect(Menu24HourClock, &QAction::triggered, this,
          Handler(this, &TMainForm::Menu24HourClockClick));
  connect(SettingsButton, &QAction::triggered, this, Handler(this, &TMainForm::SettingsButtonClick));
  connect(SettingsMenu, &QAction::triggered, this, Handler(this, &TMainForm::SettingsMenuClick));
}

void TMainForm::ComposeMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName("File1");
  file->addActions({NewMenu, OpenMenu, SaveMenu});
  file->addSeparator();
  file->addActions({ExportCsvMenu, ExportJsonMenu, ExportPdfMenu});
  file->addSeparator();
  file->addActions({PrinterSetup1, PrintMenu});
  file->addSeparator();
  file->addAction(ExitMenu);
  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName("Edit1");
  edit->addActions({EditMenu, DeleteMenu});
  QMenu* settings = bar->addMenu(QStringLiteral("&Settings"));
  settings->setObjectName("Settings1");
  settings->addAction(SettingsMenu);
  settings->addSeparator();
  settings->addActions({CalculatorModeMenu, EntryUnitsMenu, ResultUnitsMenu, Menu24HourClock});
  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->setObjectName("Help1");
  help->addActions({About, UserGuide1, TechSupport1, VisitOurWebsite1});
  // Menus show the status texts of their entries as the mouse passes.
  for (QMenu* menu : {file, edit, settings, help}) menu->setToolTipsVisible(false);
}

void TMainForm::ComposeToolBar() {
  ToolBar = addToolBar(QStringLiteral("Toolbar"));
  ToolBar->setObjectName("ToolBar1");
  ToolBar->setMovable(false);
  ToolBar->setFloatable(false);
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ToolBar->setIconSize(QSize(20, 20));
  ToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
  // Tight buttons: all fourteen fit the window's designed width.
  ToolBar->setStyleSheet(QStringLiteral("QToolButton { padding: 1px 0px; margin: 0px; }"));
  ToolBar->layout()->setSpacing(0);
  ToolBar->setContentsMargins(0, 0, 0, 0);
  const auto add = [this](QAction* action) {
    ToolBar->addAction(action);
    QWidget* button = ToolBar->widgetForAction(action);
    button->setObjectName(action->objectName());
    button->setAccessibleName(action->toolTip());
  };
  add(ExitButton);
  add(NewButton);
  add(OpenButton);
  add(SaveButton);
  add(PrintButton);
  ToolBar->addSeparator();
  add(NextCardButton);
  ToolBar->addSeparator();
  add(SettingsButton);
  ToolBar->addSeparator();
  add(Clock12Button);
  add(Clock24Button);
  ToolBar->addSeparator();
  // The two unit pairs look alike; their group names tell entry from
  // result at a glance.
  EntryUnitsCaption = MakeGroupCaption("EntryUnitsCaption", QStringLiteral("Entry"), ToolBar);
  EntryUnitsCaption->setBuddy(ToolBar->widgetForAction(EntryUnitsMinsButton));
  ToolBar->addWidget(EntryUnitsCaption);
  add(EntryUnitsMinsButton);
  add(EntryUnits100thsButton);
  ToolBar->addSeparator();
  ResultUnitsCaption = MakeGroupCaption("ResultUnitsCaption", QStringLiteral("Result"), ToolBar);
  ToolBar->addWidget(ResultUnitsCaption);
  add(ResultUnitsMinsButton);
  add(ResultUnits100thsButton);
  ToolBar->addSeparator();
  add(CalculatorModeButton);
  for (QAction* action : ToolBar->actions()) {
    if (QWidget* button = ToolBar->widgetForAction(action); button && !action->isSeparator()) {
      button->setMinimumWidth(38);
    }
  }
}

void TMainForm::ComposeParameterPanel() {
  ParameterPanel = new QFrame(this);
  ParameterPanel->setObjectName("ParameterPanel");
  ParameterPanel->setFrameShape(QFrame::Panel);
  ParameterPanel->setFrameShadow(QFrame::Raised);
  auto* layout = new QHBoxLayout(ParameterPanel);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(6);

  PayDateLabel = MakeLabel("PayDateLabel", QStringLiteral("Pay Period Ending:"), ParameterPanel);
  PayDateEdit = new TPayDateEdit(ParameterPanel);
  PayDateEdit->setObjectName("PayDateEdit");
  PayDateEdit->setAccessibleName(PayDateLabel->text());
  PayDateEdit->setFont(DesignedFont("Courier New", 9));
  SetHint(PayDateEdit, "Pay Period Ending Date", "Enter the date on which the pay period ends.");
  PayDateLabel->setBuddy(PayDateEdit);

  EmployeeIDCaption = MakeLabel("EmployeeIDCaption", QStringLiteral("Employee ID:"), ParameterPanel);
  EmployeeIDCombo = new QComboBox(ParameterPanel);
  EmployeeIDCombo->setObjectName("EmployeeIDCombo");
  EmployeeIDCombo->setAccessibleName(EmployeeIDCaption->text());
  EmployeeIDCombo->setEditable(true);
  // The list is the document's employee list, kept sorted by the core; the
  // combo never adds what is typed by itself.
  EmployeeIDCombo->setInsertPolicy(QComboBox::NoInsert);
  EmployeeIDCombo->setMaxVisibleItems(8);
  EmployeeIDCombo->setMinimumContentsLength(25);
  EmployeeIDCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  EmployeeIDCombo->setFont(DesignedFont("Courier New", 9));
  EmployeeIDCombo->lineEdit()->setValidator(new TEmployeeIdValidator(EmployeeIDCombo));
  EmployeeIDCombo->lineEdit()->setMaxLength(25);
  EmployeeIDCombo->completer()->setCompletionMode(QCompleter::InlineCompletion);
  EmployeeIDCombo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  SetHint(EmployeeIDCombo, "Employee ID", "Enter the employee name or ID.");
  EmployeeIDCaption->setBuddy(EmployeeIDCombo);

  layout->addWidget(PayDateLabel);
  layout->addWidget(PayDateEdit);
  layout->addSpacing(16);
  layout->addWidget(EmployeeIDCaption);
  layout->addWidget(EmployeeIDCombo);
  layout->addStretch(1);
}

void TMainForm::ComposeDataEntryPanel() {
  DataEntryPanel = new QFrame(this);
  DataEntryPanel->setObjectName("DataEntryPanel");
  DataEntryPanel->setFrameShape(QFrame::Panel);
  DataEntryPanel->setFrameShadow(QFrame::Raised);
  auto* layout = new QGridLayout(DataEntryPanel);
  layout->setContentsMargins(8, 10, 6, 8);
  layout->setHorizontalSpacing(6);
  layout->setVerticalSpacing(8);

  StartTimeLabel = MakeLabel("StartTimeLabel", QStringLiteral("Start Time:"), DataEntryPanel);
  StartTimeEdit = MakeEdit("StartTimeEdit", StartTimeLabel->text(), DataEntryPanel);
  SetHint(StartTimeEdit, "Enter Start Time", "Enter the shift start time.");
  StartFieldHelpButton = MakeFieldHelpButton("StartFieldHelpButton", DataEntryPanel);
  StopTimeLabel = MakeLabel("StopTimeLabel", QStringLiteral("Stop Time:"), DataEntryPanel);
  StopTimeEdit = MakeEdit("StopTimeEdit", StopTimeLabel->text(), DataEntryPanel);
  SetHint(StopTimeEdit, "Enter Stop Time", "Enter the shift stop time.");
  StopFieldHelpButton = MakeFieldHelpButton("StopFieldHelpButton", DataEntryPanel);
  startValidator_ = new TTimeEditValidator(StartTimeEdit);
  stopValidator_ = new TTimeEditValidator(StopTimeEdit);
  for (QLineEdit* edit : {StartTimeEdit, StopTimeEdit}) {
    edit->setMaxLength(10);
    edit->setFont(DesignedFont("Courier New", 9));
    SetBase(edit, Qt::white);
  }
  StartTimeEdit->setValidator(startValidator_);
  StopTimeEdit->setValidator(stopValidator_);
  StartTimeLabel->setBuddy(StartTimeEdit);
  StopTimeLabel->setBuddy(StopTimeEdit);

  ElapsedLabel = MakeLabel("ElapsedLabel", QStringLiteral("Elapsed:"), DataEntryPanel);
  ElapsedEdit = MakeResultBox("ElapsedEdit", ElapsedLabel->text(), DataEntryPanel);
  KeepPlaceWhenHidden(ElapsedLabel);
  KeepPlaceWhenHidden(ElapsedEdit);
  ElapsedLabel->hide();
  ElapsedEdit->hide();
  CardTotalLabel = MakeLabel("CardTotalLabel", QStringLiteral("Card Total:"), DataEntryPanel);
  CardTotalEdit = MakeResultBox("CardTotalEdit", CardTotalLabel->text(), DataEntryPanel);
  BatchTotalLabel = MakeLabel("BatchTotalLabel", QStringLiteral("Batch Total:"), DataEntryPanel);
  BatchTotalEdit = MakeResultBox("BatchTotalEdit", BatchTotalLabel->text(), DataEntryPanel);
  for (QLineEdit* box : {ElapsedEdit, CardTotalEdit, BatchTotalEdit}) {
    box->setFont(DesignedFont("Courier New", 9));
  }

  ClearButton = new QPushButton(QStringLiteral("&Clear"), DataEntryPanel);
  ClearButton->setObjectName("ClearButton");
  SetHint(ClearButton, "Clear", "Clear the lines and the card total.");
  ClearButton->setAutoDefault(false);
  KeepPlaceWhenHidden(ClearButton);
  ClearButton->hide();

  RoundingIndicator = MakeLabel("RoundingIndicator", QStringLiteral("ROUNDING ON"), DataEntryPanel);
  QFont bold = RoundingIndicator->font();
  bold.setBold(true);
  RoundingIndicator->setFont(bold);
  QPalette red = RoundingIndicator->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  RoundingIndicator->setPalette(red);
  KeepPlaceWhenHidden(RoundingIndicator);
  RoundingIndicator->hide();

  int row = 0;
  const auto addRow = [&](QLabel* label, QWidget* field, QToolButton* help) {
    layout->addWidget(label, row, 0);
    if (help) {
      // The help button sits right beside its edit, as tall as it is.
      auto* pair = new QHBoxLayout();
      pair->setContentsMargins(0, 0, 0, 0);
      pair->setSpacing(2);
      pair->addWidget(field, 1);
      pair->addWidget(help);
      help->setFixedWidth(field->sizeHint().height());
      QSizePolicy policy = help->sizePolicy();
      policy.setVerticalPolicy(QSizePolicy::Ignored);
      help->setSizePolicy(policy);
      layout->addLayout(pair, row, 1);
    } else {
      layout->addWidget(field, row, 1);
    }
    ++row;
  };
  addRow(StartTimeLabel, StartTimeEdit, StartFieldHelpButton);
  addRow(StopTimeLabel, StopTimeEdit, StopFieldHelpButton);
  addRow(ElapsedLabel, ElapsedEdit, nullptr);
  layout->setRowMinimumHeight(row++, 6);
  addRow(CardTotalLabel, CardTotalEdit, nullptr);
  addRow(BatchTotalLabel, BatchTotalEdit, nullptr);
  layout->addWidget(ClearButton, row++, 1);
  layout->setRowStretch(row++, 1);
  layout->addWidget(RoundingIndicator, row, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
  DataEntryPanel->setFixedWidth(236);
}

void TMainForm::ComposeGridPanel() {
  GridPanel = new QFrame(this);
  GridPanel->setObjectName("GridPanel");
  GridPanel->setFrameShape(QFrame::Panel);
  GridPanel->setFrameShadow(QFrame::Raised);
  auto* layout = new QVBoxLayout(GridPanel);
  layout->setContentsMargins(4, 4, 4, 4);

  TrxGrid = new QTableView(GridPanel);
  TrxGrid->setObjectName("TrxGrid");
  TrxGrid->setAccessibleName(QStringLiteral("Time Card"));
  TrxGrid->setFont(DesignedFont("Courier New", 9));
  // Reached by the mouse; Tab passes it by.
  TrxGrid->setFocusPolicy(Qt::ClickFocus);
  TrxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  TrxGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TrxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TrxGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TrxGrid->setWordWrap(true);
  TrxGrid->setCornerButtonEnabled(false);
  // Titles keep their own face, white on black, whatever the field font.
  QHeaderView* header = TrxGrid->horizontalHeader();
  header->setFont(DesignedFont("MS Sans Serif", 8));
  header->setDefaultAlignment(Qt::AlignCenter);
  header->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: black; color: white; "
                     "border: 1px solid #808080; padding: 1px; }"));
  // The row indicator: a narrow strip left of each row, its corner holding
  // the reset button.
  QHeaderView* indicator = TrxGrid->verticalHeader();
  indicator->setFont(DesignedFont("MS Sans Serif", 8));
  indicator->setSectionResizeMode(QHeaderView::Fixed);
  indicator->setFixedWidth(18);
  layout->addWidget(TrxGrid);
  TrxGridFooter = new TGridFooter(TrxGrid, GridPanel);
  layout->addWidget(TrxGridFooter);
  layout->setSpacing(0);

  TrxGridIButton = new QToolButton(TrxGrid);
  TrxGridIButton->setObjectName("TrxGridIButton");
  TrxGridIButton->setIcon(GlyphIcon(TGlyph::Reset));
  TrxGridIButton->setAutoRaise(true);
  TrxGridIButton->setFocusPolicy(Qt::NoFocus);
  TrxGridIButton->setAccessibleName(QStringLiteral("Reset Grid Column Width"));
  SetHint(TrxGridIButton, "Reset Grid Column Width", "Reset grid columns to default widths.");
  TrxGridIButton->setIconSize(QSize(14, 14));

  EditDeleteMenu = new QMenu(TrxGrid);
  EditDeleteMenu->setObjectName("EditDeleteMenu");
  EditDeleteMenu->addActions({EditItem1, DeleteItem1});
  TrxGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TrxGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { EditDeleteMenu->popup(TrxGrid->viewport()->mapToGlobal(at)); });
}

void TMainForm::ComposeTabOrder() {
  setTabOrder(PayDateEdit, EmployeeIDCombo);
  setTabOrder(EmployeeIDCombo, StartTimeEdit);
  setTabOrder(StartTimeEdit, StopTimeEdit);
  setTabOrder(StopTimeEdit, ClearButton);
}

}  // namespace horvane::app
