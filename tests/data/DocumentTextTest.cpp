// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Text lines and names as documents and the window caption use them.
#include <gtest/gtest.h>

#include "ScriptedPrompt.h"
#include "data/DocumentName.h"
#include "data/TextLines.h"

namespace horvane {
namespace {

using Lines = std::vector<std::string>;

// Every line, the empty one too, gets CR LF after it, so an empty list joins to no bytes at all
// while one empty line joins to a bare CR LF.
TEST(TextLines, WritesCrLfAfterEveryLine) {
  EXPECT_EQ(JoinTextLines({"ANN", "BOB"}), "ANN\r\nBOB\r\n");
  EXPECT_EQ(JoinTextLines({""}), "\r\n");
  EXPECT_EQ(JoinTextLines({}), "");
}

TEST(TextLines, ReadsEveryLineEndAndStopsAtNul) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // CR, LF and CR LF each end a line. LF then CR counts as two ends, so "A\n\rB" holds an empty
  // line. A last line without an end still counts, and nothing after a zero byte is read.
  const Case cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB\nC", {"A", "B", "C"}},
      {"A\n\r\nB", {"A", "", "B"}},
      {"\r\n\r\n", {"", ""}},
      {"A\n\rB", {"A", "", "B"}},
      {std::string("A\r\nB\0C\r\n", 8), {"A", "B"}},
      {std::string("\0A", 2), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTextLines(c.bytes), c.lines) << c.bytes;
}

// Joining ends the last line too, so leading and inner empty lines come back unchanged.
TEST(TextLines, RoundTripKeepsEveryLine) {
  const Lines lines = {"", "ANN", "", "O'BRIEN", "[Settings]"};
  EXPECT_EQ(SplitTextLines(JoinTextLines(lines)), lines);
}

TEST(DocumentName, CutsFolderAndEverythingFromTheFirstDot) {
  struct Case {
    const char* path;
    const char* name;
    const char* caption;
  };
  // The name is the last path part cut at its first dot. A part that starts with a dot gives an
  // empty name, and an empty name leaves the caption as "Horvane" alone.
  const Case cases[] = {
      {"/home/ann/pay.period.hvn", "pay", "Horvane - pay"},
      {"/tmp/week.2.hvn", "week", "Horvane - week"},
      {"plain", "plain", "Horvane - plain"},
      {"/a.b/c", "c", "Horvane - c"},
      {"/tmp/.hidden.hvn", "", "Horvane"},
      {"", "", "Horvane"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DocumentNameFromPath(c.path), c.name) << c.path;
    EXPECT_EQ(CaptionForDocument(DocumentNameFromPath(c.path)), c.caption) << c.path;
  }
}

TEST(Prompt, QuestionsAreConfirmActionBoxesWithAStopIcon) {
  testing::TScriptedPrompt prompt;
  // The two questions take the scripted answers in order. The message box takes none, yet all
  // three boxes are recorded.
  prompt.boxAnswers = {TMsgResult::Yes, TMsgResult::No};
  EXPECT_TRUE(ConfirmAction("Cancel Changes -- Are You Sure?"));
  EXPECT_FALSE(AskYesNo("Keep?", TMsgResult::Yes));
  ShowSystemMessage("Saved.");
  ASSERT_EQ(prompt.boxesShown.size(), 3u);
  EXPECT_EQ(prompt.boxesShown[0].caption, "Confirm Action");
  EXPECT_EQ(prompt.boxesShown[0].icon, TMsgIcon::Stop);
  EXPECT_EQ(prompt.boxesShown[0].defaultButton, TMsgResult::No);
  EXPECT_EQ(prompt.boxesShown[1].defaultButton, TMsgResult::Yes);
  EXPECT_EQ(prompt.boxesShown[2].caption, "System Message");
  EXPECT_EQ(prompt.boxesShown[2].buttons, TMsgButtons::Ok);
  EXPECT_EQ(prompt.boxesShown[2].icon, TMsgIcon::None);
}

// With nothing scripted, each box returns its default button: No for ConfirmAction, and the Yes
// passed to AskYesNo.
TEST(Prompt, WithoutAScriptEveryBoxTakesItsDefault) {
  EXPECT_FALSE(ConfirmAction("Sure?"));
  EXPECT_TRUE(AskYesNo("Keep?", TMsgResult::Yes));
}

}  // namespace
}  // namespace horvane
