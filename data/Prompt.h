// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one door through which the program asks the user anything.
//
// Message boxes, the save and open file dialogs and the beep all go through a
// TPrompt. The Qt main window installs one that shows real dialogs; tests and
// the command-line tool install one that answers from a script, so every rule
// about what is asked, and what happens after each answer, runs without a
// display.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace horvane {

enum class TMsgButtons { Ok, YesNo, YesNoCancel };
enum class TMsgIcon { None, Stop, Information, Warning, Question };
// Cancel is the answer of Escape and of the box's close button wherever the
// box offers it; a Yes/No box answers No to both.
enum class TMsgResult { Ok, Yes, No, Cancel };

// One message box: text, caption, buttons, icon and the default button.
struct TMessageBox {
  std::string text;
  std::string caption;
  TMsgButtons buttons = TMsgButtons::Ok;
  TMsgIcon icon = TMsgIcon::None;
  TMsgResult defaultButton = TMsgResult::Ok;
};

// A file dialog: title, filter ("Label (*.ext)|*.ext"), default extension,
// the folder it starts in and the file name it proposes.
struct TFileDialog {
  std::string title;
  std::string filter;
  std::string defaultExtension;
  std::string initialFolder;
  std::string proposedName;
  bool confirmOverwrite = false;
  bool mustExist = false;
};

// The answer of a file dialog. `confirmed` is false when the user cancelled;
// `fileName` is the dialog's current file name in either case (after a
// cancel it is still the name it proposed).
struct TFileDialogResult {
  bool confirmed = false;
  std::string fileName;
};

class TPrompt {
 public:
  virtual ~TPrompt() = default;
  virtual TMsgResult ShowMessageBox(const TMessageBox& box) = 0;
  virtual TFileDialogResult AskSaveFile(const TFileDialog& dialog) = 0;
  virtual TFileDialogResult AskOpenFile(const TFileDialog& dialog) = 0;
  virtual void Beep() = 0;
};

// The prompt in force. Until one is installed, a silent prompt answers every
// box with its default button and cancels every dialog, so that code running
// without a user (the command-line tool, batch conversions) never blocks.
TPrompt& CurrentPrompt();

// Installs `prompt` as the prompt in force and returns the previous one; pass
// nullptr to go back to the silent prompt. The caller keeps ownership.
TPrompt* InstallPrompt(TPrompt* prompt);

// "System Message", OK, no icon.
void ShowSystemMessage(const std::string& text);

// "Confirm Action", Yes and No, stop icon, No as the default; true on Yes.
bool ConfirmAction(const std::string& question);

// "Confirm Action", Yes and No, the stop icon unless told otherwise, with
// the given default button; true on Yes. Every question of the program has
// this form (the offer of unsaved work at start, which warns of nothing,
// carries the question icon), but for the one that must also be able to
// stop what asked it:
bool AskYesNo(const std::string& question, TMsgResult defaultButton,
              TMsgIcon icon = TMsgIcon::Stop);

// "Confirm Action", Yes, No and Cancel, stop icon, with the given default
// button: Yes, No, or Cancel (Escape or the close button).
TMsgResult AskYesNoCancel(const std::string& question, TMsgResult defaultButton);

}  // namespace horvane
