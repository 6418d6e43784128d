// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A program may end with tables still open (an error path, a quick exit of
// the command-line tool): the engine's process-wide objects must then come
// down in an order that never touches one that is already gone.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TableFixture.h"
#include "engine/public/EngineTable.h"

namespace horvane::engine {
namespace {

TEST(ProcessExitDeathTest, TablesLeftOpenAtExitCloseCleanly) {
  EXPECT_EXIT(
      {
        const std::string name = test::UniqueTableName("exit");
        test::CreateTimeTable(name);
        // Left open on purpose and never destroyed before exit.
        auto* table = new TEngineTable;
        table->SetDatabaseName("Memory");
        table->SetTableName(name);
        table->Open();
        table->Append();
        table->FieldByName("Employee ID").SetAsString("ANN");
        table->Post();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace horvane::engine
