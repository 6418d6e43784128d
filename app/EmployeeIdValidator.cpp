// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/EmployeeIdValidator.h"

#include "app/QtText.h"
#include "data/DocumentState.h"
#include "data/EmployeeId.h"

namespace horvane::app {

QValidator::State TEmployeeIdValidator::validate(QString& input, int& pos) const {
  Q_UNUSED(pos);
  const std::optional<std::string> stored = ToStored(input);
  // Blanks at either end are allowed while typing; the combo drops them
  // when it is left.
  if (!stored || stored->size() > kMaxEmployeeIdLength ||
      !EmployeeIdProblem(TrimEmployeeId(*stored)).empty())
    return Invalid;
  // Upper case by the documents' own rule, which knows the accented letters
  // of Windows-1252; the length stays the same.
  input = FromStored(UpperCaseId(*stored));
  return Acceptable;
}

}  // namespace horvane::app
