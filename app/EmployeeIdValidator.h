// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The employee box's rule as a Qt validator: upper case as the documents
// keep it, no character a document cannot store, no control character, and
// no more than the 25 characters of the "Employee ID" field. A character
// that breaks the rule is refused as it is typed, so an ID is never cut or
// changed later.
#pragma once

#include <QValidator>

namespace horvane::app {

class TEmployeeIdValidator final : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

}  // namespace horvane::app
