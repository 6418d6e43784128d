// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Commands.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <QToolButton>

#include "app/HintText.h"
#include "app/ToolGlyphs.h"

namespace horvane::app {

// A toolbar button for a command that the toolbar may hold off while the
// command stays available in the menu. Qt's own toolbar buttons take their
// enabled state from the action at every change of it; this one takes the
// action's state and its own.
class TCommands::THoldableButton final : public QToolButton {
 public:
  using QToolButton::QToolButton;

  void SetHeldOff(bool heldOff) {
    heldOff_ = heldOff;
    Sync();
  }

 protected:
  void actionEvent(QActionEvent* event) override {
    QToolButton::actionEvent(event);
    Sync();
  }

 private:
  void Sync() {
    const QAction* action = defaultAction();
    setEnabled(!heldOff_ && action != nullptr && action->isEnabled());
  }

  bool heldOff_ = false;
};

namespace {

QAction* MakeAction(QObject* owner, const char* name, const QString& text, const QString& toolTip,
                    const QString& statusTip) {
  auto* action = new QAction(text, owner);
  action->setObjectName(name);
  SetHint(action, toolTip, statusTip);
  return action;
}

void MakePair(QObject* owner, QAction* first, QAction* second) {
  auto* group = new QActionGroup(owner);
  group->setExclusive(true);
  for (QAction* action : {first, second}) {
    action->setCheckable(true);
    group->addAction(action);
  }
  first->setChecked(true);
}

// The Settings menu shows its pair entries as the check boxes they act as
// (chosen, they flip), not as the radio marks Qt gives a grouped action.
class TCheckMarkStyle final : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        element == CE_MenuItem && item && item->checkType == QStyleOptionMenuItem::Exclusive) {
      QStyleOptionMenuItem checkBox = *item;
      checkBox.checkType = QStyleOptionMenuItem::NonExclusive;
      QProxyStyle::drawControl(element, &checkBox, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

// The name of a group of toolbar buttons, beside the group.
QLabel* MakeGroupCaption(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(4, 0, 2, 0);
  return label;
}

}  // namespace

TCommands::TCommands(QMainWindow* window) : QObject(window) {
  setObjectName("Commands");
  MakeActions();
  MakeMenus(window);
  MakeToolBar(window);
}

TCommands::~TCommands() = default;

void TCommands::MakeActions() {
  // Caption, tool tip (short hint), status text (long hint).
  New = MakeAction(this, "NewMenu", "&New", "New File", "Delete all lines and begin a new file.");
  Open = MakeAction(this, "OpenMenu", "&Open", "Open File", "Open a previously saved data file.");
  Save = MakeAction(this, "SaveMenu", "&Save", "Save File", "Save to a data file.");
  ExportCsv = MakeAction(this, "ExportCsvMenu", "Export &CSV...", "Export CSV",
                         "Write every line to a CSV file.");
  ExportJson = MakeAction(this, "ExportJsonMenu", "Export &JSON...", "Export JSON",
                          "Write the pay period and every line to a JSON file.");
  ExportPdf = MakeAction(this, "ExportPdfMenu", "Export P&DF...", "Export PDF",
                         "Write the time card report to a PDF file.");
  PrinterSetup = MakeAction(this, "PrinterSetup1", "Printer Set&up", "Printer Setup",
                            "Choose the printer and the page.");
  Print = MakeAction(this, "PrintMenu", "&Print", "Print", "Print (or preview) this data file.");
  Exit = MakeAction(this, "ExitMenu", "E&xit", "Exit", "Exit Program.");
  EditLine = MakeAction(this, "EditMenu", "&Edit Item", "Edit Item", "Edit the selected item.");
  DeleteLines =
      MakeAction(this, "DeleteMenu", "&Delete Item (s)", "Delete Item", "Delete the selected item.");
  NextCard = MakeAction(this, "NextCardButton", "&Next", "Next Employee",
                        "Click Next to move to the next employee.");
  Settings = MakeAction(this, "SettingsMenu", "Settings and Preferences", "Settings",
                        "Make or change settings and program options.");
  CalculatorMode = MakeAction(this, "CalculatorModeMenu", "Calculator Mode", "Calculator Mode",
                              "Switch calculator mode on/off.");
  Clock12 = MakeAction(this, "Clock12Button", "12 Hr", "Select 12-hour Clock",
                       "Selects the standard 12-hour clock for data entry.");
  Clock24 = MakeAction(this, "Menu24HourClock", "24 Hour Clock", "Select 24-hour Clock",
                       "Selects the standard 24-hour clock for data entry.");
  EntryMinutes = MakeAction(this, "EntryUnitsMinsButton", "Mins", "Select Minutes as Entry Units",
                            "Selects hours and minutes (HH:MM) for data entry.");
  EntryHundredths =
      MakeAction(this, "EntryUnitsMenu", "Entry Units Hours/100ths", "Select 100ths as Entry Units",
                 "Selects hours and 100ths (HH.hh) for data entry.");
  ResultMinutes =
      MakeAction(this, "ResultUnitsMinsButton", "Mins", "Select Minutes as Result Units",
                 "Selects hours and minutes (HH:MM) for results display.");
  ResultHundredths =
      MakeAction(this, "ResultUnitsMenu", "Result Units Hours/100ths", "Select 100ths as Result Units",
                 "Selects hours and 100ths (HH.hh) for result display.");
  About = MakeAction(this, "About", "About", "About", "About Horvane.");
  UserGuide = MakeAction(this, "UserGuide1", "User Guide", "User Guide", "The Horvane user guide.");
  TechSupport = MakeAction(this, "TechSupport1", "Technical Support", "Technical Support",
                           "Technical support on the web.");
  Website = MakeAction(this, "VisitOurWebsite1", "Visit Our Website", "Visit Our Website",
                       "The Horvane home page.");

  // The toolbar's captions where they differ from the menu's texts.
  Settings->setIconText(QStringLiteral("Settings"));
  CalculatorMode->setIconText(QStringLiteral("Calc"));
  Clock24->setIconText(QStringLiteral("24 Hr"));
  EntryHundredths->setIconText(QStringLiteral("100ths"));
  ResultHundredths->setIconText(QStringLiteral("100ths"));

  Exit->setIcon(GlyphIcon(TGlyph::Exit));
  New->setIcon(GlyphIcon(TGlyph::New));
  Open->setIcon(GlyphIcon(TGlyph::Open));
  Save->setIcon(GlyphIcon(TGlyph::Save));
  Print->setIcon(GlyphIcon(TGlyph::Print));
  NextCard->setIcon(GlyphIcon(TGlyph::Next));
  Settings->setIcon(GlyphIcon(TGlyph::Settings));
  Clock12->setIcon(GlyphIcon(TGlyph::Clock, QStringLiteral("12")));
  Clock24->setIcon(GlyphIcon(TGlyph::Clock, QStringLiteral("24")));
  EntryMinutes->setIcon(GlyphIcon(TGlyph::Minutes));
  EntryHundredths->setIcon(GlyphIcon(TGlyph::Hundredths));
  ResultMinutes->setIcon(GlyphIcon(TGlyph::Minutes));
  ResultHundredths->setIcon(GlyphIcon(TGlyph::Hundredths));
  CalculatorMode->setIcon(GlyphIcon(TGlyph::Calculator));
  // The menus show their texts alone.
  for (QAction* action : {Exit, New, Open, Save, Print, Settings, Clock24, EntryHundredths,
                          ResultHundredths, CalculatorMode}) {
    action->setIconVisibleInMenu(false);
  }

  // The menu's Ctrl keys first (the menu shows the first); then the
  // toolbar captions' mnemonics, which work from anywhere in the window
  // where they do not meet a menu's: Alt+S opens the Settings menu (Save
  // has Ctrl+S), and Alt+N belongs to Next, the key an operator presses
  // card after card (New has Ctrl+N).
  New->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  Open->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::ALT | Qt::Key_O)});
  Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  PrinterSetup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
  Print->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::ALT | Qt::Key_P)});
  Exit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::ALT | Qt::Key_X)});
  EditLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  DeleteLines->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  NextCard->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
  Settings->setShortcut(QKeySequence(Qt::ALT | Qt::Key_T));

  // Three radio pairs; the calculator button stands alone, up or down.
  MakePair(this, Clock12, Clock24);
  MakePair(this, EntryMinutes, EntryHundredths);
  MakePair(this, ResultMinutes, ResultHundredths);
  CalculatorMode->setCheckable(true);
}

void TCommands::MakeMenus(QMainWindow* window) {
  QMenuBar* bar = window->menuBar();
  bar->setObjectName("MainMenu1");
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName("File1");
  file->addActions({New, Open, Save});
  file->addSeparator();
  file->addActions({ExportCsv, ExportJson, ExportPdf});
  file->addSeparator();
  file->addActions({PrinterSetup, Print});
  file->addSeparator();
  file->addAction(Exit);
  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName("Edit1");
  edit->addActions({EditLine, DeleteLines});
  settingsMenu_ = bar->addMenu(QStringLiteral("&Settings"));
  settingsMenu_->setObjectName("Settings1");
  settingsMenu_->addAction(Settings);
  settingsMenu_->addSeparator();
  settingsMenu_->addActions({CalculatorMode, EntryHundredths, ResultHundredths, Clock24});
  auto* checkMarks = new TCheckMarkStyle();
  checkMarks->setParent(settingsMenu_);
  settingsMenu_->setStyle(checkMarks);
  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->setObjectName("Help1");
  help->addActions({About, UserGuide, TechSupport, Website});
  // Menus show the status texts of their entries as the mouse passes.
  for (QMenu* menu : {file, edit, settingsMenu_, help}) menu->setToolTipsVisible(false);

  // A pair's menu entry flips the pair. Chosen while unchecked, the group
  // has already checked it; chosen while checked, the group kept it, and
  // the other half of the pair is checked here.
  connect(settingsMenu_, &QMenu::aboutToShow, this, [this] {
    menuShowedClock24_ = Clock24->isChecked();
    menuShowedEntryHundredths_ = EntryHundredths->isChecked();
    menuShowedResultHundredths_ = ResultHundredths->isChecked();
  });
  connect(settingsMenu_, &QMenu::triggered, this, [this](QAction* chosen) {
    const struct {
      QAction* entry;
      QAction* other;
      bool showedChecked;
    } pairs[] = {{Clock24, Clock12, menuShowedClock24_},
                 {EntryHundredths, EntryMinutes, menuShowedEntryHundredths_},
                 {ResultHundredths, ResultMinutes, menuShowedResultHundredths_}};
    for (const auto& pair : pairs) {
      if (chosen != pair.entry) continue;
      if (pair.showedChecked) pair.other->setChecked(true);
      emit PairClicked();
    }
  });
}

void TCommands::MakeToolBar(QMainWindow* window) {
  toolBar_ = window->addToolBar(QStringLiteral("Toolbar"));
  toolBar_->setObjectName("ToolBar1");
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->setIconSize(QSize(20, 20));
  toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
  // Tight buttons: all fourteen fit the window's designed width.
  toolBar_->setStyleSheet(QStringLiteral("QToolButton { padding: 1px 0px; margin: 0px; }"));
  toolBar_->layout()->setSpacing(0);
  toolBar_->setContentsMargins(0, 0, 0, 0);
  const auto add = [this](QAction* action, const char* buttonName) {
    toolBar_->addAction(action);
    QWidget* button = toolBar_->widgetForAction(action);
    button->setObjectName(buttonName);
    button->setAccessibleName(action->toolTip());
  };
  const auto addHoldable = [this](QAction* action, const char* buttonName) {
    auto* button = new THoldableButton(toolBar_);
    button->setObjectName(buttonName);
    button->setDefaultAction(action);
    button->setAccessibleName(action->toolTip());
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(toolBar_->toolButtonStyle());
    button->setIconSize(toolBar_->iconSize());
    toolBar_->addWidget(button);
    heldButtons_.push_back(button);
  };
  add(Exit, "ExitButton");
  addHoldable(New, "NewButton");
  addHoldable(Open, "OpenButton");
  addHoldable(Save, "SaveButton");
  add(Print, "PrintButton");
  toolBar_->addSeparator();
  add(NextCard, "NextCardButton");
  toolBar_->addSeparator();
  add(Settings, "SettingsButton");
  toolBar_->addSeparator();
  add(Clock12, "Clock12Button");
  add(Clock24, "Clock24Button");
  toolBar_->addSeparator();
  // The two unit pairs look alike; their group names tell entry from
  // result at a glance.
  QLabel* entryCaption = MakeGroupCaption("EntryUnitsCaption", QStringLiteral("Entry"), toolBar_);
  toolBar_->addWidget(entryCaption);
  add(EntryMinutes, "EntryUnitsMinsButton");
  add(EntryHundredths, "EntryUnits100thsButton");
  entryCaption->setBuddy(toolBar_->widgetForAction(EntryMinutes));
  toolBar_->addSeparator();
  toolBar_->addWidget(MakeGroupCaption("ResultUnitsCaption", QStringLiteral("Result"), toolBar_));
  add(ResultMinutes, "ResultUnitsMinsButton");
  add(ResultHundredths, "ResultUnits100thsButton");
  toolBar_->addSeparator();
  add(CalculatorMode, "CalculatorModeButton");
  for (QAction* action : toolBar_->actions()) {
    if (QWidget* button = toolBar_->widgetForAction(action);
        button && !action->isSeparator() && qobject_cast<QToolButton*>(button)) {
      button->setMinimumWidth(38);
    }
  }
  // A pair button clicked; the menu's entries report through the menu.
  connect(toolBar_, &QToolBar::actionTriggered, this, [this](QAction* action) {
    for (QAction* pair : {Clock12, Clock24, EntryMinutes, EntryHundredths, ResultMinutes,
                          ResultHundredths}) {
      if (action == pair) emit PairClicked();
    }
  });
}

QMenu* TCommands::MakeLineMenu(QWidget* owner) {
  auto* menu = new QMenu(owner);
  menu->setObjectName("EditDeleteMenu");
  const auto entry = [&](const char* name, const QString& text, QAction* command) {
    auto* action = new QAction(text, menu);
    action->setObjectName(name);
    SetHint(action, command->toolTip(), command->statusTip());
    action->setEnabled(command->isEnabled());
    connect(action, &QAction::triggered, command, &QAction::trigger);
    connect(command, &QAction::enabledChanged, action, &QAction::setEnabled);
    menu->addAction(action);
  };
  entry("EditItem1", QStringLiteral("Edit Item"), EditLine);
  entry("DeleteItem1", QStringLiteral("Delete Item(s)"), DeleteLines);
  return menu;
}

void TCommands::ShowSettings(const TCurrentSettings& settings) {
  (settings.ResultUnits ? ResultMinutes : ResultHundredths)->setChecked(true);
  (settings.EntryUnits ? EntryMinutes : EntryHundredths)->setChecked(true);
  (settings.Clock24 ? Clock24 : Clock12)->setChecked(true);
  SetCalculatorMode(settings.CalculatorMode);
}

TCurrentSettings TCommands::ReadToggles(TCurrentSettings settings) const {
  settings.ResultUnits = ResultMinutes->isChecked();
  settings.EntryUnits = EntryMinutes->isChecked();
  settings.Clock24 = Clock24->isChecked();
  settings.CalculatorMode = CalculatorMode->isChecked();
  return settings;
}

void TCommands::SetCalculatorMode(bool on) {
  CalculatorMode->setChecked(on);
  NextCard->setEnabled(!on);
  for (THoldableButton* button : heldButtons_) button->SetHeldOff(on);
}

void TCommands::EnableLineCommands(bool on) {
  EditLine->setEnabled(on);
  DeleteLines->setEnabled(on);
}

void TCommands::FitToolBar() {
  // The toolbar would rather hide buttons in an overflow menu and cut
  // captions short than ask for room; here it asks for all of it.
  toolBar_->setMinimumWidth(0);
  toolBar_->setMinimumWidth(toolBar_->sizeHint().width());
}

}  // namespace horvane::app
