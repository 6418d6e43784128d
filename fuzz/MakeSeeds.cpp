// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// horvane-fuzz-seeds <corpus folder>: writes valid documents into
// <corpus folder>/document and the time table images inside them into
// <corpus folder>/table_image, one file per shape. The fuzzers learn the
// formats from them far faster than from nothing.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/DM.h"
#include "data/DocumentFile.h"
#include "data/DocumentState.h"
#include "data/SettingsLines.h"
#include "engine/public/EngineTable.h"
#include "engine/public/Stream.h"

namespace {

namespace fs = std::filesystem;

// Values a sound document never holds, each written into a document whose
// structure is sound: the fuzzer starts from the edge of what loads.
enum class Damage { None, ElapsedBeyondADay, NegativeElapsed, StartText, StopText, PayDate,
                    ListEntry, Rounding, ControlInId };

// One seed: `lines` lines, with each run of `linesPerEmployee` consecutive lines sharing one ID.
// Every `deleteEvery`-th line is deleted, counting from the first.
struct Shape {
  const char* name;
  int lines;
  int linesPerEmployee;  // 0: calculator lines, no employee
  int deleteEvery;       // 0: keep every line
  Damage damage = Damage::None;
};

constexpr Shape kShapes[] = {
    {"empty", 0, 1, 0},
    {"one_line", 1, 1, 0},
    {"calculator_lines", 12, 0, 0},
    {"one_card", 20, 20, 0},
    {"thousands_of_lines", 3000, 20, 0},
    {"many_employees", 600, 1, 0},
    {"deleted_lines", 300, 10, 3},
    {"all_deleted", 40, 5, 1},
    {"value_elapsed_beyond_a_day", 5, 5, 0, Damage::ElapsedBeyondADay},
    {"value_negative_elapsed", 5, 5, 0, Damage::NegativeElapsed},
    {"value_start_text", 5, 5, 0, Damage::StartText},
    {"value_stop_text", 5, 5, 0, Damage::StopText},
    {"value_pay_date", 5, 5, 0, Damage::PayDate},
    {"value_list_entry", 5, 5, 0, Damage::ListEntry},
    {"value_rounding", 5, 5, 0, Damage::Rounding},
    {"value_control_in_id", 5, 5, 0, Damage::ControlInId},
};

// Written again before every shape, so the Rounding damage of one shape never reaches the next.
const std::vector<std::string> kSettingsLines = {
    "[Settings]",
    "PrinterFont=Courier New,10,0",
    "CaptionFont=Arial,9,1",
    "FieldFont=Arial,10,0",
    "EntryUnits=1",
    "ResultUnits=1",
    "Clock24=0",
    "CalculatorMode=0",
    "ToolTips=1",
    "Rounding=0",
};

void Fill(horvane::TDM& dm, horvane::TDocumentState& state, std::string& employee,
          const Shape& shape) {
  horvane::engine::TEngineTable& trx = dm.TimeTrx;
  for (int i = 0; i < shape.lines; ++i) {
    // Room for 25 characters plus the terminator. The ID stays empty for calculator lines.
    char id[26] = "";
    if (shape.linesPerEmployee > 0) {
      // Scattered IDs, so that the "Employee" index is not in entry order.
      std::snprintf(id, sizeof id, "E%05d", (i / shape.linesPerEmployee * 7919) % 100000);
    }
    // Set before Append so that `CurrentEmployee` gives the new line this ID.
    employee = id;
    state.AddEmployee(id);
    char start[11];
    char stop[11];
    // `begin` runs from 360 to 659 minutes and `length` from 240 to 599. For example, i = 1 gives
    // "06:37" to "11:30" and 293 / 1440. Since 659 + 599 = 1258, the stop time stays before 21:00
    // and the `% 24` never wraps.
    const int begin = 360 + (i * 37) % 300;
    const int length = 240 + (i * 53) % 360;
    std::snprintf(start, sizeof start, "%02d:%02d", begin / 60, begin % 60);
    std::snprintf(stop, sizeof stop, "%02d:%02d", (begin + length) / 60 % 24,
                  (begin + length) % 60);
    trx.Append();
    dm.TimeTrxStartTime->SetAsString(start);
    dm.TimeTrxStopTime->SetAsString(stop);
    dm.TimeTrxElapsed->SetAsDateTime(length / 1440.0);
    trx.Post();
  }
  // Next is called only for a kept line, so the loop ends only if Delete itself leaves the cursor
  // on the following line.
  if (shape.deleteEvery > 0) {
    int n = 0;
    trx.First();
    while (!trx.Eof()) {
      if (n++ % shape.deleteEvery == 0) {
        trx.Delete();
      } else {
        trx.Next();
      }
    }
  }
}

// Writes the damage of `shape` past every check of the entry path.
void WriteDamage(horvane::TDM& dm, horvane::TDocumentState& state,
             horvane::TMemorySettingsLines& settings, const Shape& shape) {
  horvane::engine::TEngineTable& trx = dm.TimeTrx;
  // Any damage to the table goes into its first line. Every damaged shape has five lines.
  trx.First();
  // Only damage to table fields needs edit mode. PayDate, ListEntry and Rounding touch the state
  // or the settings and return before Post.
  if (shape.damage != Damage::None && shape.damage != Damage::PayDate &&
      shape.damage != Damage::ListEntry && shape.damage != Damage::Rounding) {
    trx.Edit();
  }
  switch (shape.damage) {
    case Damage::None:
      return;
    case Damage::ElapsedBeyondADay:
      dm.TimeTrxElapsed->SetAsLargeInt(90000000);
      break;
    case Damage::NegativeElapsed:
      dm.TimeTrxElapsed->SetAsLargeInt(-1);
      break;
    case Damage::StartText:
      dm.TimeTrxStartTime->SetAsString("1Q:44");
      break;
    case Damage::StopText:
      dm.TimeTrxStopTime->SetAsString("11:\xB0" "3");
      break;
    case Damage::ControlInId:
      dm.TimeTrxEmployeeID->SetAsString("E\x01" "1");
      break;
    case Damage::PayDate:
      state.PayDate = std::chrono::year_month_day{std::chrono::year{1847}, std::chrono::May,
                                                  std::chrono::day{1}};
      return;
    case Damage::ListEntry:
      // The two entries differ only in the case of their first letter.
      state.SetEmployeeList({"E00000", "e00001"});
      return;
    case Damage::Rounding: {
      std::vector<std::string> lines = kSettingsLines;
      // This replaces "Rounding=0", which works only while Rounding stays the last entry of
      // `kSettingsLines`.
      lines.back() = "Rounding=9";
      settings.WriteLines(lines);
      return;
    }
  }
  // Reached only by the table-field damages, which opened the edit above.
  trx.Post();
}

// Answers false when the file cannot be opened or the write fails.
bool WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: horvane-fuzz-seeds <corpus folder>\n");
    return 2;
  }
  const fs::path documents = fs::path(argv[1]) / "document";
  const fs::path images = fs::path(argv[1]) / "table_image";
  fs::create_directories(documents);
  fs::create_directories(images);

  // One data module serves every shape. Its tables are opened at the start of each shape and
  // closed at the end.
  horvane::TDM dm;
  horvane::TDocumentState state;
  horvane::TMemorySettingsLines settings(kSettingsLines);
  horvane::TCurrentSettings inForce;
  horvane::TDocumentContext context{dm, state, settings, inForce};
  std::string employee;
  // Captures `employee` by reference, which Fill rewrites before each Append.
  dm.CurrentEmployee = [&employee] { return employee; };

  for (const Shape& shape : kShapes) {
    dm.OpenTimeTables();
    // The state and settings are reset because the previous shape may have left damage in them.
    state.ClearEmployees();
    settings.WriteLines(kSettingsLines);
    state.PayDate = horvane::TDocumentState::Yesterday();
    Fill(dm, state, employee, shape);
    WriteDamage(dm, state, settings, shape);
    // The image is saved after the document from the same table, so each table_image file matches
    // the table inside its document.
    if (!horvane::SaveDocument(context, (documents / shape.name).string())) {
      std::fprintf(stderr, "cannot write %s\n", (documents / shape.name).c_str());
      // Stops at the first failure. Files already written stay.
      return 1;
    }
    horvane::engine::TMemoryStream image;
    dm.TimeTrx.SaveToStream(image);
    if (!WriteBytes(images / shape.name, image.Bytes())) {
      std::fprintf(stderr, "cannot write %s\n", (images / shape.name).c_str());
      return 1;
    }
    dm.CloseTimeTables();
  }
  return 0;
}
