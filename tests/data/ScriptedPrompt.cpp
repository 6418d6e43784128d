// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScriptedPrompt.h"

namespace horvane::testing {

// The prompt installs itself and keeps the one it replaced, and the destructor puts that one back.
// Scripted prompts must therefore end in the reverse order of their creation.
TScriptedPrompt::TScriptedPrompt() : previous_(InstallPrompt(this)) {}

TScriptedPrompt::~TScriptedPrompt() {
  InstallPrompt(previous_);
}

// Every box is recorded, even when the script has run out and the default button answers.
TMsgResult TScriptedPrompt::ShowMessageBox(const TMessageBox& box) {
  boxesShown.push_back(box);
  if (boxAnswers.empty()) return box.defaultButton;
  const TMsgResult answer = boxAnswers.front();
  boxAnswers.pop_front();
  return answer;
}

TFileDialogResult TScriptedPrompt::AskSaveFile(const TFileDialog& dialog) {
  return NextDialog(dialog);
}

TFileDialogResult TScriptedPrompt::AskOpenFile(const TFileDialog& dialog) {
  return NextDialog(dialog);
}

TFileDialogResult TScriptedPrompt::NextDialog(const TFileDialog& dialog) {
  dialogsShown.push_back(dialog);
  // An empty script cancels the dialog and hands back its proposed name.
  if (dialogAnswers.empty()) return {false, dialog.proposedName};
  TFileDialogResult answer = dialogAnswers.front();
  dialogAnswers.pop_front();
  return answer;
}

}  // namespace horvane::testing
