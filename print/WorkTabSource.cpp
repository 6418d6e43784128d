// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/WorkTabSource.h"

#include <stdexcept>

#include "engine/public/TextCodec.h"

namespace horvane::print {

void SelectReportLines(TDM& dm, const std::optional<std::string>& employee) {
  engine::TEngineTable& work = dm.WorkTab;
  work.SetIndexName("Employee");
  // Clears any filter left from an earlier call, so a call without `employee` reports every line.
  work.SetFiltered(false);
  if (employee) {
    work.SetFilter(EmployeeFilterText(*employee));
    work.SetFiltered(true);
  }
  work.Refresh();
}

void TWorkTabSource::First() {
  dm_.WorkTab.First();
}

bool TWorkTabSource::Eof() {
  return dm_.WorkTab.Eof();
}

void TWorkTabSource::Next() {
  dm_.WorkTab.Next();
}

TReportValue TWorkTabSource::FieldValue(const std::string& field) {
  // "Elapsed" is the only field with a number; the others return 0 there.
  if (field == "Elapsed") {
    return {dm_.TimeField1->DisplayText(), dm_.TimeField1->AsDateTime()};
  }
  engine::TEngineField* stored = nullptr;
  if (field == "Employee ID") stored = dm_.StringField3;
  if (field == "Start Time") stored = dm_.StringField1;
  if (field == "Stop Time") stored = dm_.StringField2;
  // A field name other than these four throws instead of giving an empty value.
  if (stored == nullptr) throw std::out_of_range("no report field " + field);
  // The stored text is Windows-1252 and is converted here to UTF-8.
  return {engine::Windows1252ToUtf8(stored->AsString()), 0};
}

}  // namespace horvane::print
