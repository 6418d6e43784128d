// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/SettingsNotices.h"

#include <algorithm>

namespace horvane {
namespace {

// Said keeps every text ever noted, whether it went to the sink or is still waiting, and is what
// later calls are checked against. Waiting keeps only the texts noted while no sink was installed.
struct TNotices {
  TSettingsNoticeSink Sink;
  std::vector<std::string> Said;  // said or waiting, in order
  std::vector<std::string> Waiting;
};

TNotices& Notices() {
  static TNotices notices;
  return notices;
}

}  // namespace

void NoteSettingsProblem(const std::string& text) {
  TNotices& notices = Notices();
  // The check compares whole texts. The same trouble with a different path or value is a different
  // text and is said again.
  if (std::find(notices.Said.begin(), notices.Said.end(), text) != notices.Said.end()) return;
  notices.Said.push_back(text);
  if (notices.Sink) {
    notices.Sink(text);
  } else {
    notices.Waiting.push_back(text);
  }
}

TSettingsNoticeSink SetSettingsNoticeSink(TSettingsNoticeSink sink) {
  TNotices& notices = Notices();
  TSettingsNoticeSink previous = std::move(notices.Sink);
  notices.Sink = std::move(sink);
  if (notices.Sink) {
    // A moved-from vector is valid but unspecified, so the clear makes sure Waiting is empty
    // before the sink is called. Said is untouched, so these texts are still never said twice.
    const std::vector<std::string> waiting = std::move(notices.Waiting);
    notices.Waiting.clear();
    for (const std::string& text : waiting) notices.Sink(text);
  }
  return previous;
}

std::vector<std::string> SettingsNoticesSoFar() {
  return Notices().Said;
}

// The installed sink stays in place.
void ForgetSettingsNotices() {
  Notices().Said.clear();
  Notices().Waiting.clear();
}

}  // namespace horvane
