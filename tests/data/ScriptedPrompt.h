// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A prompt that answers from a script and records what it was asked.
#pragma once

#include <deque>
#include <vector>

#include "data/Prompt.h"

namespace horvane::testing {

class TScriptedPrompt : public TPrompt {
 public:
  TScriptedPrompt();
  ~TScriptedPrompt() override;

  // Answers for the next message boxes, in order; when the script runs out,
  // a box gets its default button.
  std::deque<TMsgResult> boxAnswers;
  // Answers for the next file dialogs, in order; when the script runs out, a
  // dialog is cancelled.
  std::deque<TFileDialogResult> dialogAnswers;

  std::vector<TMessageBox> boxesShown;
  std::vector<TFileDialog> dialogsShown;
  int beeps = 0;

  TMsgResult ShowMessageBox(const TMessageBox& box) override;
  TFileDialogResult AskSaveFile(const TFileDialog& dialog) override;
  TFileDialogResult AskOpenFile(const TFileDialog& dialog) override;
  void Beep() override { ++beeps; }

 private:
  TFileDialogResult NextDialog(const TFileDialog& dialog);
  TPrompt* previous_;
};

}  // namespace horvane::testing
