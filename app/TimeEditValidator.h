// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The picture mask of the start and stop edits as a Qt validator.
//
// The mask only guides typing: characters that cannot lead to a time of
// the mask are refused as they are typed, letters are taken in upper case
// (the suffix is stored as "AM" or "PM"), and a half-typed text may still
// leave the edit. Whether the text is a valid time is decided when the
// edit is left, by the time check of the core, which has the last word; the
// edit itself never shows a message. On the 12-hour clock an hour with
// its half of the day and no minutes ("10PM", TypedTime.h) is taken too.
#pragma once

#include <QValidator>

#include "time/EntryMask.h"

namespace horvane::app {

class TTimeEditValidator final : public QValidator {
  Q_OBJECT

 public:
  explicit TTimeEditValidator(QObject* parent = nullptr);

  // Installs the mask for the entry units (true: minutes) and clock.
  void SetMask(bool entryUnits, bool clock24);
  QString Picture() const { return picture_; }

  State validate(QString& input, int& pos) const override;

 private:
  QString picture_;
  PictureMask mask_;
  PictureMask hourWithHalf_;
  bool clock24_ = false;
};

}  // namespace horvane::app
