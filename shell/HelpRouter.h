// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's help requests: the contents, or a topic by number. Both
// go to the one help window of the run, which reads the pages from the
// help folder. A request for a page that is missing shows the contents;
// a missing folder shows an empty window. No request brings a message.
#pragma once

#include <QString>

namespace horvane::shell {

class THelpWindow;

// The help pages installed beside the program: <bin>/../share/horvane/help.
// The build tree copies the pages to the same place relative to its
// programs.
QString DefaultHelpFolder();

// The folder requests read from; the default one until set.
void SetHelpFolder(const QString& folder);
QString HelpFolder();

// Shows the table of contents and brings the window to the front.
void ShowHelpContents();
// Shows the page of `topic` beside the work: the window comes up without
// taking the keyboard from the window that asked.
void ShowHelpTopic(int topic);
// Shows the page of `topic` in front, with the keyboard: the operator who
// asked for it reads it, and returns to the work when done.
void ShowHelpTopicInFront(int topic);

// The help window, once a request made it; null before.
THelpWindow* HelpWindow();

}  // namespace horvane::shell
