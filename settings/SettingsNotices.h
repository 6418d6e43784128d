// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Telling the user about the settings files, once.
//
// The settings files are read on every start, at every Open and whenever
// the settings dialog shows; a file that cannot be read or written, or a
// value it holds that breaks the rules, would otherwise be told each time.
// Each such notice is said once in a run: the program goes on with the
// defaults or with the settings it holds in memory, and the user learns
// why, without being asked again and again.
//
// The settings store has no window to speak through; the program gives it
// a sink (the prompt's "System Message" box). Notices raised before there
// is a sink wait for one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace horvane {

using TSettingsNoticeSink = std::function<void(const std::string& text)>;

// Says `text` (UTF-8) through the sink unless it was said before in this
// run; without a sink it waits for the next SetSettingsNoticeSink.
void NoteSettingsProblem(const std::string& text);

// Installs `sink` (nothing: none) and passes it the notices waiting for
// one. Answers the sink it replaces.
TSettingsNoticeSink SetSettingsNoticeSink(TSettingsNoticeSink sink);

// Every notice said or waiting in this run, in order.
std::vector<std::string> SettingsNoticesSoFar();

// Forgets what was said, so that a test starts as a run starts.
void ForgetSettingsNotices();

}  // namespace horvane
