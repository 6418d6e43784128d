// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The prompt interface of the core, answered by real dialogs.
//
// The only place in the program that shows message boxes and file dialogs
// or sounds the beep. Message boxes carry the caption, buttons, icon and
// default button the core asks for; Escape and the close button answer
// Cancel where the box has it, No in a Yes/No box.
#pragma once

#include <QPointer>
#include <QWidget>

#include "data/Prompt.h"

namespace horvane::app {

class TQtPrompt final : public TPrompt {
 public:
  TQtPrompt() = default;

  // The window the dialogs are centred on; none means the active window.
  void SetParentWindow(QWidget* parent) { parent_ = parent; }

  TMsgResult ShowMessageBox(const TMessageBox& box) override;
  TFileDialogResult AskSaveFile(const TFileDialog& dialog) override;
  TFileDialogResult AskOpenFile(const TFileDialog& dialog) override;
  void Beep() override;

 private:
  TFileDialogResult RunFileDialog(const TFileDialog& dialog, bool save);
  QWidget* Parent() const;

  QPointer<QWidget> parent_;
};

// A filter as the core writes it ("Label (*.ext)|*.ext|...") as Qt's name
// filters ("Label (*.ext)").
QStringList NameFiltersOf(const std::string& filter);

}  // namespace horvane::app
