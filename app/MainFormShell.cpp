// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Help menu and the field-help buttons: help pages, the about box and
// the maker's web pages.
#include <QAction>
#include <QLineEdit>

#include "app/AboutBox.h"
#include "app/ErrorDisplay.h"
#include "app/MainForm.h"
#include "shell/HelpRouter.h"
#include "shell/HelpTopics.h"
#include "shell/WebLinks.h"

namespace horvane::app {

void TMainForm::AboutClick() {
  // A fresh box each time, gone once it closes.
  TAboutBox box(this);
  box.exec();
}

void TMainForm::UserGuideClick() {
  shell::ShowHelpContents();
}

void TMainForm::TechSupportClick() {
  shell::OpenSupportPage();
}

void TMainForm::WebsiteClick() {
  shell::OpenHomePage();
}

void TMainForm::FieldHelpButtonClick(QLineEdit* beside) {
  // Back in the main window, the operator goes on typing where the button
  // was pressed; the help comes to the front, to be read first.
  RedirectFocus(beside);
  shell::ShowHelpTopicInFront(session_.Settings.EntryUnits ? shell::kHelpEntryMinutes
                                                           : shell::kHelpEntryHundredths);
}

}  // namespace horvane::app
