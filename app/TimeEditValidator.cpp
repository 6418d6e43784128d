// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/TimeEditValidator.h"

#include "app/TypedTime.h"

namespace horvane::app {

// mask_ starts from the 12-hour minutes picture. SetMask repeats that setup so that clock24_ and
// picture_ are set and changed is emitted.
TTimeEditValidator::TTimeEditValidator(QObject* parent)
    : QValidator(parent), mask_(EntryMaskFor(true, false)), hourWithHalf_(kHourWithHalfPicture) {
  SetMask(true, false);
}

void TTimeEditValidator::SetMask(bool entryUnits, bool clock24) {
  const std::string_view picture = EntryMaskFor(entryUnits, clock24);
  mask_ = PictureMask(picture);
  clock24_ = clock24;
  picture_ = QString::fromLatin1(picture.data(), static_cast<qsizetype>(picture.size()));
  // changed() tells any edit using this validator to check its text again under the new mask.
  emit changed();
}

QValidator::State TTimeEditValidator::validate(QString& input, int& pos) const {
  Q_UNUSED(pos);
  // Time texts are plain ASCII; anything else can never match the mask.
  for (const QChar c : input) {
    // Printable ASCII is checked before toLatin1, so that conversion loses no character.
    if (c.unicode() > 0x7E || c.unicode() < 0x20) return Invalid;
  }
  input = input.toUpper();
  const QByteArray bytes = input.toLatin1();
  const std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
  MaskMatch match = mask_.Match(text);
  // The hour-with-half mask is tried only when the main mask refuses and the clock is 12-hour.
  if (match == MaskMatch::kNone && !clock24_) match = hourWithHalf_.Match(text);
  switch (match) {
    case MaskMatch::kComplete:
      return Acceptable;
    case MaskMatch::kPrefix:
      return Intermediate;
    case MaskMatch::kNone:
      break;
  }
  return Invalid;
}

}  // namespace horvane::app
