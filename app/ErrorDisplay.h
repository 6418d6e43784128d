// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The general error display and the silent abort.
//
// A handler that meets an error it has no message of its own for lets it
// escape; the error display shows the error's message in a message box, the
// rest of the handler is skipped, and the program goes on. A handler that
// must stop without a word (a refused entry in the parameter panel) raises
// ESilentAbort, which the display ignores.
#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace horvane::app {

// Ends the running handler without a message.
struct ESilentAbort final : std::exception {
  const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void Abort();

// Shows `message` as the general error display does: a message box with
// the application's title, an OK button and the stop icon.
void ShowErrorMessage(const QString& message);

// Runs `handler`; an error escaping it goes to the error display and
// ESilentAbort ends it quietly. True when the handler ran to its end.
bool RunHandler(const std::function<void()>& handler);

// A slot for Qt's connect: `member` of `object`, run through RunHandler.
template <typename Object>
auto Handler(Object* object, void (Object::*member)()) {
  return [object, member] { RunHandler([object, member] { (object->*member)(); }); };
}

}  // namespace horvane::app
