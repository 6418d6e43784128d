// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Table images from anywhere, loaded into the time table.
//
// Input: the bytes of an image. A refused image must leave the table as it
// was; an accepted one must read, navigate, take a new line and pass or fail
// the integrity check without harm. Every input starts from the same table:
// the fixture's own image is loaded back after each one.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/public/Stream.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTimeTable.h"

namespace {

using horvane::engine::TEngineTable;
using horvane::engine::TMemoryStream;
using horvane::fuzz::RefusedByEngine;

void Load(TEngineTable& table, std::span<const std::uint8_t> bytes) {
  TMemoryStream stream(bytes);
  table.LoadFromStream(stream);
}

// Reads every field of every line, forwards and backwards.
void Walk(TEngineTable& table) {
  for (table.First(); !table.Eof(); table.Next()) {
    for (int i = 0; i < table.FieldCount(); ++i) table.Fields(i).DisplayText();
  }
  for (table.Last(); !table.Bof(); table.Prior()) table.Fields(0).AsString();
}

void Exercise(TEngineTable& byNumber, TEngineTable& byEmployee) {
  byNumber.CheckIntegrity();
  byEmployee.Refresh();
  Walk(byNumber);
  Walk(byEmployee);
  // A new line in a loaded table: every index and counter it touches came
  // from the image.
  byNumber.Append();
  byNumber.FieldByName("Employee ID").SetAsString("NEW");
  byNumber.FieldByName("Start Time").SetAsString("08:00");
  byNumber.FieldByName("Elapsed").SetAsDateTime(0.25);
  byNumber.Post();
  byNumber.Delete();
  Walk(byEmployee);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& fixture = horvane::fuzz::FuzzTimeTable::Instance();
  TEngineTable& byNumber = fixture.ByNumber();
  TEngineTable& byEmployee = fixture.ByEmployee();
  byNumber.SetFiltered(false);
  byEmployee.SetFiltered(false);
  const std::int32_t before = byNumber.RecordCount();

  const bool refused = RefusedByEngine([&] { Load(byNumber, std::span(data, size)); });
  if (refused) {
    // Nothing of a refused image may reach the table.
    HORVANE_FUZZ_CHECK(byNumber.State() == horvane::engine::dsBrowse);
    HORVANE_FUZZ_CHECK(byNumber.RecordCount() == before);
    HORVANE_FUZZ_CHECK(byNumber.CheckIntegrity().empty());
    return 0;
  }
  RefusedByEngine([&] { Exercise(byNumber, byEmployee); });
  RefusedByEngine([&] { byNumber.Cancel(); });

  // Back to the fixture's lines for the next input; its own image must load.
  Load(byNumber, fixture.Image());
  byEmployee.Refresh();
  HORVANE_FUZZ_CHECK(byNumber.RecordCount() == 9);
  return 0;
}
