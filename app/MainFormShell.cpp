// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Help menu and the field-help buttons: help pages, the about box and
// the maker's web pages.
#include <QAction>
#include <QLineEdit>

#include "app/AboutBox.h"
#include "app/ErrorDisplay.h"
#include "app/MainForm.h"
#include "settings/CurrentSettings.h"
#include "shell/HelpRouter.h"
#include "shell/HelpTopics.h"
#include "shell/WebLinks.h"

namespace horvane::app {

void TMainForm::ConnectShellHandlers() {
  connect(About, &QAction::triggered, this, Handler(this, &TMainForm::AboutClick));
  connect(UserGuide1, &QAction::triggered, this, Handler(this, &TMainForm::UserGuide1Click));
  connect(TechSupport1, &QAction::triggered, this, Handler(this, &TMainForm::TechSupport1Click));
  connect(VisitOurWebsite1, &QAction::triggered, this,
          Handler(this, &TMainForm::VisitOurWebsite1Click));
}

void TMainForm::AboutClick() {
  // A fresh box each time, gone once it closes.
  TAboutBox box(this);
  box.exec();
}

void TMainForm::UserGuide1Click() {
  shell::ShowHelpContents();
}

void TMainForm::TechSupport1Click() {
  shell::OpenSupportPage();
}

void TMainForm::VisitOurWebsite1Click() {
  shell::OpenHomePage();
}

void TMainForm::FieldHelpButtonClick(QLineEdit* beside) {
  // Back in the main window, the operator goes on typing where the button
  // was pressed; the help comes to the front, to be read first.
  RedirectFocus(beside);
  shell::ShowHelpTopicInFront(CurrentSettings().EntryUnits ? shell::kHelpEntryMinutes
                                                           : shell::kHelpEntryHundredths);
}

}  // namespace horvane::app
