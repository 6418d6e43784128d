// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Prompt.h"

namespace horvane {
namespace {

// Answers every box with its default button and cancels every dialog, keeping the proposed name;
// its beep makes no sound.
class TSilentPrompt final : public TPrompt {
 public:
  TMsgResult ShowMessageBox(const TMessageBox& box) override { return box.defaultButton; }
  TFileDialogResult AskSaveFile(const TFileDialog& dialog) override {
    return {false, dialog.proposedName};
  }
  TFileDialogResult AskOpenFile(const TFileDialog& dialog) override {
    return {false, dialog.proposedName};
  }
  void Beep() override {}
};

TSilentPrompt silentPrompt;
// Null until InstallPrompt sets it; not owned here, so the caller must keep it alive while
// installed.
TPrompt* installedPrompt = nullptr;

}  // namespace

TPrompt& CurrentPrompt() {
  return installedPrompt ? *installedPrompt : silentPrompt;
}

// Hands back the previous prompt so a caller can restore it, for example by installing it again
// after a test.
TPrompt* InstallPrompt(TPrompt* prompt) {
  TPrompt* previous = installedPrompt;
  installedPrompt = prompt;
  return previous;
}

void ShowSystemMessage(const std::string& text) {
  CurrentPrompt().ShowMessageBox(
      {text, "System Message", TMsgButtons::Ok, TMsgIcon::None, TMsgResult::Ok});
}

// No, Cancel or any answer other than Yes gives false.
bool AskYesNo(const std::string& question, TMsgResult defaultButton, TMsgIcon icon) {
  return CurrentPrompt().ShowMessageBox({question, "Confirm Action", TMsgButtons::YesNo, icon,
                                         defaultButton}) == TMsgResult::Yes;
}

TMsgResult AskYesNoCancel(const std::string& question, TMsgResult defaultButton) {
  return CurrentPrompt().ShowMessageBox({question, "Confirm Action", TMsgButtons::YesNoCancel,
                                         TMsgIcon::Stop, defaultButton});
}

// No as the default, and the stop icon through AskYesNo's default argument.
bool ConfirmAction(const std::string& question) {
  return AskYesNo(question, TMsgResult::No);
}

}  // namespace horvane
