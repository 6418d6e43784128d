// A small time table in the engine's memory database for the fuzz targets:
// made once per process and reused by every input.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/DataSetError.h"
#include "engine/EngineError.h"
#include "engine/EngineTable.h"

namespace horvane::fuzz {

// The time table with a few lines whose IDs probe the filter's corners:
// blank, upper and lower case, a quote, a trailing blank, an asterisk, a
// Windows-1252 letter, all 25 characters; and one deleted line.
class FuzzTimeTable {
 public:
  static FuzzTimeTable& Instance();

  // In "Record Number" order.
  engine::TEngineTable& ByNumber() { return byNumber_; }
  // In "Employee" order.
  engine::TEngineTable& ByEmployee() { return byEmployee_; }
  // The image of the table with those lines, as saved.
  const std::vector<std::uint8_t>& Image() const { return image_; }

 private:
  FuzzTimeTable();

  engine::TEngineTable byNumber_;
  engine::TEngineTable byEmployee_;
  std::vector<std::uint8_t> image_;
};

// Runs `call` and answers false, or true when the engine refused with one of
// its own errors, as it must for bad input. Anything else escapes: to the
// fuzzer an uncaught exception is a crash, which is what it is.
template <typename Call>
bool RefusedByEngine(Call&& call) {
  try {
    call();
    return false;
  } catch (const engine::EEngineError&) {
    return true;
  } catch (const engine::EDatabaseError&) {
    return true;
  }
}

}  // namespace horvane::fuzz
