// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Document files from anywhere, opened as the program opens them.
//
// Input: the bytes of a document file. Opening must either install all of
// it or change nothing and say so; an installed document must be sound (its
// table passes the integrity check) and must save and open again.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/DocumentFile.h"
#include "data/DocumentValues.h"
#include "engine/public/Stream.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTimeTable.h"

namespace {

namespace fs = std::filesystem;

// The process's own scratch files; gone again at exit.
class Scratch {
 public:
  Scratch() {
    const fs::path folder = fs::temp_directory_path();
    const std::string stem = "horvane-fuzz-" + std::to_string(::getpid());
    input_ = (folder / (stem + "-in.hvn")).string();
    output_ = (folder / (stem + "-out.hvn")).string();
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove(input_, ignored);
    fs::remove(output_, ignored);
  }
  const std::string& Input() const { return input_; }
  const std::string& Output() const { return output_; }

 private:
  std::string input_;
  std::string output_;
};

const std::vector<std::string> kSettingsBefore = {"[Settings]", "Rounding=3"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  auto& fixture = horvane::fuzz::FuzzTimeTable::Instance();
  horvane::TDM& dm = fixture.DM();
  horvane::TDocumentContext& context = fixture.Context();

  // The same work in memory before every input.
  horvane::engine::TMemoryStream image(fixture.Image());
  dm.TimeTrx.LoadFromStream(image);
  fixture.Settings().WriteLines(kSettingsBefore);
  context.State.SetEmployeeList({"ALICE", "BOB"});
  dm.Modified = true;
  const std::int32_t linesBefore = dm.TimeTrx.RecordCount();

  {
    std::ofstream out(scratch.Input(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    HORVANE_FUZZ_CHECK(static_cast<bool>(out));
  }

  if (!horvane::LoadDocument(context, scratch.Input())) {
    // Refused: the work in memory is exactly as it was.
    HORVANE_FUZZ_CHECK(dm.Modified);
    HORVANE_FUZZ_CHECK(dm.TimeTrx.RecordCount() == linesBefore);
    HORVANE_FUZZ_CHECK(fixture.Settings().Lines() == kSettingsBefore);
    HORVANE_FUZZ_CHECK(context.State.EmployeeList().size() == 2);
    HORVANE_FUZZ_CHECK(dm.TimeTrx.CheckIntegrity().empty());
    return 0;
  }

  // Installed: sound, summable, and it goes round again unchanged.
  HORVANE_FUZZ_CHECK(!dm.Modified);
  HORVANE_FUZZ_CHECK(dm.TimeTrx.CheckIntegrity().empty());
  const std::int32_t lines = dm.TimeTrx.RecordCount();
  // Every value that loaded lies in its domain.
  for (dm.WorkTab.First(); !dm.WorkTab.Eof(); dm.WorkTab.Next()) {
    horvane::TStoredLine line{dm.WorkTabEmployeeID->AsString(), dm.WorkTabStartTime->AsString(),
                              dm.WorkTabStopTime->AsString(), dm.WorkTabElapsed->AsDateTime()};
    HORVANE_FUZZ_CHECK(horvane::StoredLineProblems(line).empty());
  }
  HORVANE_FUZZ_CHECK(dm.SumAllElapsedMs() <= std::int64_t{lines} * horvane::kMaxElapsedMs);
  const double total = dm.SumAllElapsed();
  HORVANE_FUZZ_CHECK(horvane::SaveDocument(context, scratch.Output()));
  HORVANE_FUZZ_CHECK(horvane::LoadDocument(context, scratch.Output()));
  HORVANE_FUZZ_CHECK(dm.TimeTrx.RecordCount() == lines);
  HORVANE_FUZZ_CHECK(dm.SumAllElapsed() == total);
  return 0;
}
