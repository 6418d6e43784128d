// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/EngineError.h"

#include <gtest/gtest.h>

#include "engine/base/Bytes.h"

namespace horvane::engine {
namespace {

// Each case builds an EEngineError from a code and its context strings, then checks the formatted
// text and that Code and Context return exactly what was passed in.
TEST(EngineErrorTest, MessageFillsPlaceholdersInOrder) {
  struct Case {
    int code;
    std::vector<std::string> context;
    std::string message;
  };
  // Context strings fill the quoted places from left to right: for kKeyViolation, "Employee"
  // becomes the index and "timetrx" the table.
  const Case cases[] = {
      {kKeyViolation,
       {"Employee", "timetrx"},
       "Engine Error # 9729 Duplicate key found in the index 'Employee' of the table 'timetrx'"},
      {kTableNotFound, {"timetrx.DAT"}, "Engine Error # 11010 Table 'timetrx.DAT' does not exist"},
      // Missing context leaves the placeholder empty; surplus context is ignored.
      {kRequiredValue,
       {"Employee ID"},
       "Engine Error # 9732 A value must be provided for the field 'Employee ID' in the table ''"},
      {kAccessDenied, {"a", "b"}, "Engine Error # 11013 Access denied to table 'a'"},
      {kFilterError,
       {"t", "filter expression is empty"},
       "Engine Error # 10051 Filter error for the table 't' - filter expression is empty"},
  };
  for (const auto& c : cases) {
    EEngineError error(c.code, c.context);
    EXPECT_EQ(error.what(), c.message);
    EXPECT_EQ(error.Code(), c.code);
    EXPECT_EQ(error.Context(), c.context);
  }
}

TEST(EngineErrorTest, ContextIsNotReinterpretedAsFormat) {
  // A name holding "%s" must come out literally, not pull in the next string.
  EEngineError error(kAboveMaximum, {"%s%s", "t"});
  // Had the context been used as a format string, each "%s" would have pulled in the next argument
  // instead of printing as it stands.
  EXPECT_EQ(std::string(error.what()),
            "Engine Error # 9731 The value for the field '%s%s' in the table 't' is above the "
            "maximum allowable value");
}

TEST(EngineErrorTest, RaiseThrowsTheEngineError) {
  try {
    // RaiseEngineError throws instead of returning, so reaching FAIL means nothing was thrown.
    RaiseEngineError(kWrongVersion, {"x"});
    FAIL() << "no exception";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), 12035);
    EXPECT_STREQ(e.what(), "Engine Error # 12035 The table 'x' is not the correct version");
  }
  // A code with no text of its own gets "Unknown error" rather than an exception.
  EXPECT_EQ(EngineErrorText(1), "Unknown error");
}

// Stores and loads without "Big" in their name write the low byte first; the Big ones write the
// high byte first.
TEST(BytesTest, LittleAndBigEndianRoundTrip) {
  unsigned char b[8] = {};
  StoreI32(b, 30600000);
  // 30600000 is 0x01D2EB40, so little-endian order puts 0x40 first and 0x01 last.
  EXPECT_EQ((std::vector<unsigned char>(b, b + 4)),
            (std::vector<unsigned char>{0x40, 0xEB, 0xD2, 0x01}));
  EXPECT_EQ(LoadI32(b), 30600000);
  StoreI16(b, -2);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(LoadI16(b), -2);
  StoreBigU32(b, 0x01020304u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[3], 4);
  EXPECT_EQ(LoadBigU32(b), 0x01020304u);
  StoreDouble(b, 1.5);
  // 1.5 as an IEEE double is 0x3FF8 followed by zero bytes, so little-endian order leaves 0x3F and
  // 0xF8 in the last two bytes.
  EXPECT_EQ(b[7], 0x3F);
  EXPECT_EQ(b[6], 0xF8);
  EXPECT_EQ(LoadDouble(b), 1.5);
  StoreBigU64(b, 0x0102030405060708ull);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(LoadBigU64(b), 0x0102030405060708ull);
}

}  // namespace
}  // namespace horvane::engine
