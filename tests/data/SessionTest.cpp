// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A session's settings: a load puts the document's settings into the
// session that loaded it, and into nothing else.
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "data/CardEntry.h"
#include "data/Session.h"
#include "settings/CurrentSettings.h"
#include "settings/IniCodec.h"

namespace horvane::testing {
namespace {

// The sessions below have the time card tables to themselves while they
// live; the fixture's own data module gets them back afterwards.
class SessionTest : public TDataFixture {
 protected:
  void SetUp() override {
    TDataFixture::SetUp();
    dm_.CloseTimeTables();
  }
  void TearDown() override {
    dm_.OpenTimeTables();
    TDataFixture::TearDown();
  }

  // Settings that differ from the defaults in every field but the fonts.
  static TCurrentSettings DocumentSettings() {
    return {.PrinterFont = {"Liberation Mono", 0xFF, -13, TFontPitch::Fixed, 10, false, false},
            .CaptionFont = DialogFont(),
            .FieldFont = DialogFont(),
            .EntryUnits = false,
            .ResultUnits = false,
            .Clock24 = true,
            .CalculatorMode = true,
            .ToolTips = false,
            .Rounding = 3};
  }

  // A document of one 8.5-hour line whose settings lines are `lines`.
  std::string SaveDocumentWith(const std::vector<std::string>& lines) {
    TMemorySettingsLines record(lines);
    TSession writer(record);
    writer.Dm.OpenTimeTables();
    TimeSettings clock24;
    clock24.Clock24 = true;
    PostTimeLine(writer.Dm, writer.State, "08:00", "16:30", clock24, false);
    const std::string path = (root_ / "week.hvn").string();
    EXPECT_TRUE(SaveDocument(writer.Context(), path));
    writer.Dm.CloseTimeTables();
    return path;
  }
};

TEST_F(SessionTest, ALoadPutsTheDocumentsSettingsIntoItsSessionAlone) {
  // The document's lines hold no field font: the session keeps its own.
  std::vector<std::string> lines = SettingsToIniLines(DocumentSettings());
  std::erase_if(lines, [](const std::string& line) { return line.starts_with("FieldFont="); });
  const std::string path = SaveDocumentWith(lines);

  TMemorySettingsLines record;
  TSession reader(record);
  const TFontRecord ownFieldFont{"DejaVu Sans", 0, -16, TFontPitch::Variable, 12, true, false};
  reader.Settings.FieldFont = ownFieldFont;
  reader.Dm.OpenTimeTables();
  ASSERT_TRUE(LoadDocument(reader.Context(), path));

  TCurrentSettings expected = DocumentSettings();
  expected.FieldFont = ownFieldFont;
  EXPECT_EQ(reader.Settings, expected);
  // The lines are written as the record of the settings, as they came.
  EXPECT_EQ(record.Lines(), std::optional(lines));
  // What the session shows follows its settings: hundredths.
  reader.Dm.TimeTrx.First();
  EXPECT_EQ(reader.Dm.TimeTrxElapsed->DisplayText(), "8.50");
  reader.Dm.CloseTimeTables();

  // A second session loading the same document starts from its own
  // settings, not from the first session's.
  TMemorySettingsLines otherRecord;
  TSession other(otherRecord);
  other.Dm.OpenTimeTables();
  ASSERT_TRUE(LoadDocument(other.Context(), path));
  expected.FieldFont = TCurrentSettings{}.FieldFont;
  EXPECT_EQ(other.Settings, expected);
  other.Dm.CloseTimeTables();
}

TEST_F(SessionTest, AFailedLoadLeavesTheSessionsSettingsAndRecordAlone) {
  const std::string path = (root_ / "damaged.hvn").string();
  WriteBytes(path, std::string(4096, 'x'));
  const std::vector<std::string> lines = {"[Settings]", "Rounding=2"};
  TMemorySettingsLines record(lines);
  TSession session(record);
  session.Settings.Clock24 = true;
  const TCurrentSettings before = session.Settings;
  session.Dm.OpenTimeTables();
  EXPECT_FALSE(LoadDocument(session.Context(), path));
  EXPECT_EQ(prompt_.boxesShown.size(), 1u);
  EXPECT_EQ(session.Settings, before);
  EXPECT_EQ(record.Lines(), std::optional(lines));
  session.Dm.CloseTimeTables();
}

}  // namespace
}  // namespace horvane::testing
