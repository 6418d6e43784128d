// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Filter texts compiled and evaluated against a small time table.
//
// Input: one byte of filter options (bit 0 case-insensitive, bit 1 no
// partial compare), then the filter text. The same filter is set on two
// components over the table, one in "Record Number" order and one in
// "Employee" order: whatever the engine does to find the records (a scan or
// an index), both must see the same records, and as many as they count.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "engine/public/CursorTypes.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTimeTable.h"

namespace {

using horvane::engine::TEngineTable;
using horvane::fuzz::RefusedByEngine;

// The record numbers the component visits, or nothing when it refused.
bool Visible(TEngineTable& table, const std::string& text, unsigned options,
             std::set<std::int32_t>& numbers) {
  table.SetFiltered(false);
  table.SetFilter("");
  const bool refused = RefusedByEngine([&] {
    table.SetFilterOptions(options);
    table.SetFilter(text);
    table.SetFiltered(true);
  });
  if (refused) return false;

  HORVANE_FUZZ_CHECK(table.Bof() || table.RecNo() == 1);
  horvane::engine::TEngineField& number = table.FieldByName("Record Number");
  std::int32_t steps = 0;
  for (table.First(); !table.Eof(); table.Next()) {
    numbers.insert(number.AsInteger());
    // Every visible line reads back whole.
    table.FieldByName("Employee ID").AsString();
    table.FieldByName("Elapsed").AsDateTime();
    ++steps;
  }
  HORVANE_FUZZ_CHECK(static_cast<std::size_t>(steps) == numbers.size());
  HORVANE_FUZZ_CHECK(table.RecordCount() == steps);
  // Walking back meets the same lines.
  std::int32_t back = 0;
  for (table.Last(); !table.Bof(); table.Prior()) ++back;
  HORVANE_FUZZ_CHECK(back == steps);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  auto& fixture = horvane::fuzz::FuzzTimeTable::Instance();
  const unsigned options =
      data[0] & (horvane::engine::foCaseInsensitive | horvane::engine::foNoPartialCompare);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::set<std::int32_t> byNumber;
  std::set<std::int32_t> byEmployee;
  const bool compiled = Visible(fixture.ByNumber(), text, options, byNumber);
  const bool compiledToo = Visible(fixture.ByEmployee(), text, options, byEmployee);
  // The text and the table are the same, so is the verdict.
  HORVANE_FUZZ_CHECK(compiled == compiledToo);
  HORVANE_FUZZ_CHECK(byNumber == byEmployee);

  // Without the filter every line is back.
  fixture.ByNumber().SetFiltered(false);
  HORVANE_FUZZ_CHECK(fixture.ByNumber().RecordCount() == 9);
  return 0;
}
