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
#include <optional>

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

  // Re-syncs at once, so the button changes state without waiting for the action to change.
  void SetHeldOff(bool heldOff) {
    heldOff_ = heldOff;
    Sync();
  }

 protected:
  // Qt's own update from the action runs first, then Sync applies the hold-off on top of it, so a
  // held-off button stays disabled even when its action becomes enabled.
  void actionEvent(QActionEvent* event) override {
    QToolButton::actionEvent(event);
    Sync();
  }

 private:
  // Enabled only when not held off, when an action is set and when that action is enabled. Before
  // setDefaultAction the button stays disabled.
  void Sync() {
    const QAction* action = defaultAction();
    setEnabled(!heldOff_ && action != nullptr && action->isEnabled());
  }

  bool heldOff_ = false;
};

namespace {

// An exclusive group keeps exactly one of the two checked: choosing one unchecks the other, and
// choosing the checked one leaves it checked. The first is checked here so that neither half
// starts unchecked.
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
    // Only menu items drawn as members of an exclusive group are changed. The option is copied
    // with its check type set to non-exclusive, so the base style draws a check box; every other
    // element passes through untouched.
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
  // Four pixels before the caption and two after it, with none above or below.
  label->setContentsMargins(4, 0, 2, 0);
  return label;
}

}  // namespace

// The actions must exist before the menus and toolbar, which both read the action members.
TCommands::TCommands(QMainWindow* window) : QObject(window) {
  setObjectName("Commands");
  MakeActions();
  MakeMenus(window);
  MakeToolBar(window);
}

TCommands::~TCommands() = default;

void TCommands::MakeActions() {
  {
    // One row a command: the member, the objectName, the menu's text, the
    // toolbar's caption where it differs, the tool tip (short hint), the
    // status text (long hint), and the toolbar glyph of those on the toolbar.
    struct TCommandRow {
      // A pointer to a member, so the one loop below can write each new action into the member its
      // row names.
      QAction* TCommands::*member;
      const char* name;
      const char* text;
      const char* iconText;
      const char* toolTip;
      const char* statusTip;
      std::optional<TGlyph> glyph;
      // Text drawn onto the glyph. Only the two clock rows set it ("12" and "24"), because they
      // share the Clock glyph.
      const char* glyphLabel;
    };
    using enum TGlyph;
    const TCommandRow rows[] = {
        {&TCommands::New, "NewMenu", "&New", nullptr, "New File",
         "Delete all lines and begin a new file.", New, nullptr},
        {&TCommands::Open, "OpenMenu", "&Open", nullptr, "Open File",
         "Open a previously saved data file.", Open, nullptr},
        {&TCommands::Save, "SaveMenu", "&Save", nullptr, "Save File", "Save to a data file.", Save,
         nullptr},
        {&TCommands::ExportCsv, "ExportCsvMenu", "Export &CSV...", nullptr, "Export CSV",
         "Write every line to a CSV file.", std::nullopt, nullptr},
        {&TCommands::ExportJson, "ExportJsonMenu", "Export &JSON...", nullptr, "Export JSON",
         "Write the pay period and every line to a JSON file.", std::nullopt, nullptr},
        {&TCommands::ExportPdf, "ExportPdfMenu", "Export P&DF...", nullptr, "Export PDF",
         "Write the time card report to a PDF file.", std::nullopt, nullptr},
        {&TCommands::PrinterSetup, "PrinterSetup1", "Printer Set&up", nullptr, "Printer Setup",
         "Choose the printer and the page.", std::nullopt, nullptr},
        {&TCommands::Print, "PrintMenu", "&Print", nullptr, "Print",
         "Print (or preview) this data file.", Print, nullptr},
        {&TCommands::Exit, "ExitMenu", "E&xit", nullptr, "Exit", "Exit Program.", Exit, nullptr},
        {&TCommands::Undo, "UndoMenu", "&Undo", nullptr, "Undo",
         "Undo the last change to the time cards.", std::nullopt, nullptr},
        {&TCommands::Redo, "RedoMenu", "&Redo", nullptr, "Redo",
         "Redo the change to the time cards last undone.", std::nullopt, nullptr},
        {&TCommands::EditLine, "EditMenu", "&Edit Item", nullptr, "Edit Item",
         "Edit the selected item.", std::nullopt, nullptr},
        {&TCommands::DeleteLines, "DeleteMenu", "&Delete Item (s)", nullptr, "Delete Item",
         "Delete the selected item.", std::nullopt, nullptr},
        {&TCommands::NextCard, "NextCardButton", "&Next", nullptr, "Next Employee",
         "Click Next to move to the next employee.", Next, nullptr},
        {&TCommands::Settings, "SettingsMenu", "Settings and Preferences", "Settings", "Settings",
         "Make or change settings and program options.", Settings, nullptr},
        {&TCommands::PayRules, "PayRulesMenu", "Pay &Rules...", nullptr, "Pay Rules",
         "Set the unpaid break, overtime and the overtime multiplier.", std::nullopt, nullptr},
        {&TCommands::PayRates, "PayRatesMenu", "Pay R&ates...", nullptr, "Pay Rates",
         "Set each employee's hourly rate.", std::nullopt, nullptr},
        {&TCommands::CalculatorMode, "CalculatorModeMenu", "Calculator Mode", "Calc",
         "Calculator Mode", "Switch calculator mode on/off.", Calculator, nullptr},
        {&TCommands::Clock12, "Clock12Button", "12 Hr", nullptr, "Select 12-hour Clock",
         "Selects the standard 12-hour clock for data entry.", Clock, "12"},
        {&TCommands::Clock24, "Menu24HourClock", "24 Hour Clock", "24 Hr", "Select 24-hour Clock",
         "Selects the standard 24-hour clock for data entry.", Clock, "24"},
        {&TCommands::EntryMinutes, "EntryUnitsMinsButton", "Mins", nullptr,
         "Select Minutes as Entry Units", "Selects hours and minutes (HH:MM) for data entry.",
         Minutes, nullptr},
        {&TCommands::EntryHundredths, "EntryUnitsMenu", "Entry Units Hours/100ths", "100ths",
         "Select 100ths as Entry Units", "Selects hours and 100ths (HH.hh) for data entry.",
         Hundredths, nullptr},
        {&TCommands::ResultMinutes, "ResultUnitsMinsButton", "Mins", nullptr,
         "Select Minutes as Result Units", "Selects hours and minutes (HH:MM) for results display.",
         Minutes, nullptr},
        {&TCommands::ResultHundredths, "ResultUnitsMenu", "Result Units Hours/100ths", "100ths",
         "Select 100ths as Result Units", "Selects hours and 100ths (HH.hh) for result display.",
         Hundredths, nullptr},
        {&TCommands::About, "About", "About", nullptr, "About", "About Horvane.", std::nullopt,
         nullptr},
        {&TCommands::UserGuide, "UserGuide1", "User Guide", nullptr, "User Guide",
         "The Horvane user guide.", std::nullopt, nullptr},
        {&TCommands::TechSupport, "TechSupport1", "Technical Support", nullptr, "Technical Support",
         "Technical support on the web.", std::nullopt, nullptr},
        {&TCommands::Website, "VisitOurWebsite1", "Visit Our Website", nullptr, "Visit Our Website",
         "The Horvane home page.", std::nullopt, nullptr},
    };
    // Each action is owned by this object. When iconText is null, Qt derives the toolbar caption
    // from the menu text without its ampersand, so "&New" shows as "New".
    for (const TCommandRow& row : rows) {
      auto* action = new QAction(QString::fromUtf8(row.text), this);
      action->setObjectName(row.name);
      SetHint(action, QString::fromUtf8(row.toolTip), QString::fromUtf8(row.statusTip));
      if (row.iconText) action->setIconText(QString::fromUtf8(row.iconText));
      if (row.glyph) {
        action->setIcon(
            GlyphIcon(*row.glyph, row.glyphLabel ? QString::fromUtf8(row.glyphLabel) : QString()));
      }
      this->*row.member = action;
    }
  }

  // The menus show their texts alone.
  for (QAction* action : {Exit, New, Open, Save, Print, Settings, Clock24, EntryHundredths,
                          ResultHundredths, CalculatorMode}) {
    // These are exactly the actions that have a glyph and also sit in a menu. The toolbar-only
    // ones (NextCard, Clock12 and both Minutes buttons) need no change.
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
  Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  EditLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  DeleteLines->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  // Next is on the toolbar only, so this key is its sole keyboard route.
  NextCard->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
  Settings->setShortcut(QKeySequence(Qt::ALT | Qt::Key_T));

  // Three radio pairs; the calculator button stands alone, up or down.
  MakePair(this, Clock12, Clock24);
  // Each pair starts on its first half (12-hour, minutes, minutes) until ShowSettings sets the
  // saved choice.
  MakePair(this, EntryMinutes, EntryHundredths);
  MakePair(this, ResultMinutes, ResultHundredths);
  // With no group, the calculator action flips on each click, both on and off.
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
  edit->addActions({Undo, Redo});
  edit->addSeparator();
  edit->addActions({EditLine, DeleteLines});
  // Kept as a member because its handlers and style below refer to it.
  settingsMenu_ = bar->addMenu(QStringLiteral("&Settings"));
  settingsMenu_->setObjectName("Settings1");
  settingsMenu_->addAction(Settings);
  settingsMenu_->addActions({PayRules, PayRates});
  settingsMenu_->addSeparator();
  settingsMenu_->addActions({CalculatorMode, EntryHundredths, ResultHundredths, Clock24});
  // The menu does not take ownership of a style it is given, so the menu is made its parent and
  // deletes it.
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
    // By the time triggered arrives, the group has already changed the checks, so the states from
    // before the click are kept here.
    menuShowedClock24_ = Clock24->isChecked();
    menuShowedEntryHundredths_ = EntryHundredths->isChecked();
    menuShowedResultHundredths_ = ResultHundredths->isChecked();
  });
  // For example, with 12-hour in use, choosing "24 Hour Clock" finds it recorded unchecked; the
  // group has checked it, and nothing more is done. Chosen again while checked, the recorded true
  // makes Clock12 checked, and the group then unchecks Clock24. PairClicked is emitted either way,
  // and only for the three pair entries.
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
  // Buttons show a 20 by 20 glyph with the caption under it.
  toolBar_->setIconSize(QSize(20, 20));
  toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
  // Tight buttons: all fourteen fit the window's designed width.
  toolBar_->setStyleSheet(QStringLiteral("QToolButton { padding: 1px 0px; margin: 0px; }"));
  toolBar_->layout()->setSpacing(0);
  toolBar_->setContentsMargins(0, 0, 0, 0);
  // Qt makes the button for the action. It is named after creation through widgetForAction, and
  // its accessible name is the tool tip.
  const auto add = [this](QAction* action, const char* buttonName) {
    toolBar_->addAction(action);
    QWidget* button = toolBar_->widgetForAction(action);
    button->setObjectName(buttonName);
    button->setAccessibleName(action->toolTip());
  };
  // A widget added by hand does not take the toolbar's button style, icon size or look the way an
  // action's button does, so they are copied here. Only New, Open and Save are built this way, and
  // each is kept in heldButtons_ for SetCalculatorMode.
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
  // Gives every tool button, Qt's and the holdable ones, at least 38 pixels. Separators are
  // skipped, and the captions fail the cast.
  for (QAction* action : toolBar_->actions()) {
    if (QWidget* button = toolBar_->widgetForAction(action);
        button && !action->isSeparator() && qobject_cast<QToolButton*>(button)) {
      button->setMinimumWidth(38);
    }
  }
  // A pair button clicked; the menu's entries report through the menu.
  connect(toolBar_, &QToolBar::actionTriggered, this, [this](QAction* action) {
    for (QAction* pair :
         {Clock12, Clock24, EntryMinutes, EntryHundredths, ResultMinutes, ResultHundredths}) {
      if (action == pair) emit PairClicked();
    }
  });
}

// Each call builds a new menu, owned by `owner`, whose two entries copy the hints of EditLine and
// DeleteLines, follow their enabled state and trigger them when chosen.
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

// A true unit setting means minutes. Checking one half lets the group uncheck the other; the
// calculator state also sets Next and the held buttons.
void TCommands::ShowSettings(const TCurrentSettings& settings) {
  (settings.ResultUnits ? ResultMinutes : ResultHundredths)->setChecked(true);
  (settings.EntryUnits ? EntryMinutes : EntryHundredths)->setChecked(true);
  (settings.Clock24 ? Clock24 : Clock12)->setChecked(true);
  SetCalculatorMode(settings.CalculatorMode);
}

// `settings` is taken by value: only the four toggle fields are overwritten from the checks, and
// the rest come back as given.
TCurrentSettings TCommands::ReadToggles(TCurrentSettings settings) const {
  settings.ResultUnits = ResultMinutes->isChecked();
  settings.EntryUnits = EntryMinutes->isChecked();
  settings.Clock24 = Clock24->isChecked();
  settings.CalculatorMode = CalculatorMode->isChecked();
  return settings;
}

// While calculator mode is on, Next is disabled and the New, Open and Save toolbar buttons are
// held off, but their menu entries stay usable.
void TCommands::SetCalculatorMode(bool on) {
  CalculatorMode->setChecked(on);
  NextCard->setEnabled(!on);
  for (THoldableButton* button : heldButtons_) button->SetHeldOff(on);
}

void TCommands::ShowHistory(const QString& undoStep, const QString& redoStep) {
  const auto show = [](QAction* action, const QString& verb, const QString& step) {
    // With undoStep "Delete", Undo reads "&Undo Delete", shows the tool tip "Undo Delete" and is
    // enabled. With "", it reads "&Undo" and is disabled.
    const QString named = step.isEmpty() ? verb : verb + u' ' + step;
    action->setText(u'&' + named);
    action->setToolTip(named);
    action->setEnabled(!step.isEmpty());
  };
  show(Undo, QStringLiteral("Undo"), undoStep);
  show(Redo, QStringLiteral("Redo"), redoStep);
}

// The line menus built by MakeLineMenu follow these through enabledChanged.
void TCommands::EnableLineCommands(bool on) {
  EditLine->setEnabled(on);
  DeleteLines->setEnabled(on);
}

void TCommands::FitToolBar() {
  // The toolbar would rather hide buttons in an overflow menu and cut
  // captions short than ask for room; here it asks for all of it.
  toolBar_->setMinimumWidth(0);
  // The minimum is set to zero and then to the size hint, so the toolbar asks for its full width
  // whether that width grew or shrank.
  toolBar_->setMinimumWidth(toolBar_->sizeHint().width());
}

}  // namespace horvane::app
