// horvane-fuzz-seeds <folder>: writes valid time table images of several
// shapes into <folder>, one file each, as seeds for the table image target.
// The fuzzer learns the format from them far faster than from nothing.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/TimeTable.h"
#include "engine/EngineTable.h"
#include "engine/Stream.h"
#include "engine/TableImage.h"

namespace {

using horvane::engine::TEngineTable;

struct Shape {
  const char* name;
  int lines;
  int linesPerEmployee;  // 0: calculator lines, no employee
  int deleteEvery;       // 0: keep every line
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
};

void Fill(TEngineTable& table, const Shape& shape) {
  for (int i = 0; i < shape.lines; ++i) {
    char id[26] = "";
    if (shape.linesPerEmployee > 0) {
      // Scattered IDs, so that the "Employee" index is not in entry order.
      std::snprintf(id, sizeof id, "E%05d", (i / shape.linesPerEmployee * 7919) % 100000);
    }
    char start[11];
    char stop[11];
    const int begin = 360 + (i * 37) % 300;
    const int length = 240 + (i * 53) % 360;
    std::snprintf(start, sizeof start, "%02d:%02d", begin / 60, begin % 60);
    std::snprintf(stop, sizeof stop, "%02d:%02d", (begin + length) / 60 % 24,
                  (begin + length) % 60);
    table.Append();
    table.FieldByName("Employee ID").SetAsString(id);
    table.FieldByName("Start Time").SetAsString(start);
    table.FieldByName("Stop Time").SetAsString(stop);
    table.FieldByName("Elapsed").SetAsDateTime(length / 1440.0);
    table.Post();
  }
  if (shape.deleteEvery > 0) {
    int n = 0;
    table.First();
    while (!table.Eof()) {
      if (n++ % shape.deleteEvery == 0) {
        table.Delete();
      } else {
        table.Next();
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: horvane-fuzz-seeds <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const Shape& shape : kShapes) {
    horvane::bench::CreateTimeTable();
    TEngineTable table;
    table.SetDatabaseName(horvane::bench::kTimeTableDatabase);
    table.SetTableName(horvane::bench::kTimeTableName);
    table.SetIndexFieldNames("Record Number");
    table.Open();
    Fill(table, shape);
    horvane::engine::TMemoryStream image;
    horvane::engine::SaveDataSetToStream(table, image);
    table.Close();
    table.DeleteTable();

    std::ofstream out(folder / shape.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.Bytes().data()),
              static_cast<std::streamsize>(image.Bytes().size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / shape.name).c_str());
      return 1;
    }
  }
  return 0;
}
