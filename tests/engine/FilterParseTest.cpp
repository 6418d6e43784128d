// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Filter text: tokens, precedence, and the errors of malformed text.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/filter/ExpressionParser.h"
#include "engine/filter/FilterCompile.h"
#include "engine/filter/FilterTokenizer.h"
#include "engine/public/EngineError.h"
#include "tests/engine/FilterTestSupport.h"

namespace horvane::engine {
namespace {

using filter_test::TTestTable;

// Pulls tokens until the End token, which is not kept, so a text of one token yields a vector of
// size 1.
std::vector<TFilterToken> Tokens(const std::string& text) {
  TFilterTokenizer tokenizer;
  tokenizer.SetExpression(text);
  std::vector<TFilterToken> tokens;
  for (;;) {
    TFilterToken token = tokenizer.NextToken();
    if (token.Kind == TTokenKind::End) return tokens;
    tokens.push_back(token);
  }
}

// Doubled quotes inside brackets or quotes collapse to one character. # followed by decimal digits
// gives one byte of that value, and leading zeros are allowed. A dot or an exponent makes a number
// Real, including a number that starts with the dot.
TEST(FilterTokenizerTest, ReadsEveryKindOfToken) {
  struct TCase {
    const char* Text;
    TTokenKind Kind;
    std::string Value;
  } cases[] = {
      {"Employee_ID$1", TTokenKind::Symbol, "Employee_ID$1"},
      {"\xE9t\xE9", TTokenKind::Symbol, "\xE9t\xE9"},
      {"[Employee ID]", TTokenKind::Name, "Employee ID"},
      {"[it''s \"\"x\"\"]", TTokenKind::Name, "it's \"x\""},
      {"'O''BRIEN'", TTokenKind::String, "O'BRIEN"},
      {"''", TTokenKind::String, ""},
      {"\"say \"\"hi\"\"\"", TTokenKind::DoubleString, "say \"hi\""},
      {"#65", TTokenKind::Character, "A"},
      {"#0000255", TTokenKind::Character, "\xFF"},
      {"123", TTokenKind::Integer, "123"},
      {"1.5", TTokenKind::Real, "1.5"},
      {".5", TTokenKind::Real, ".5"},
      {"2e-3", TTokenKind::Real, "2e-3"},
      {"<>", TTokenKind::Other, "<>"},
      {"||", TTokenKind::Other, "||"},
      {"?", TTokenKind::Other, "?"},
  };
  for (const auto& c : cases) {
    // Each text must come out as exactly one token, or the checks after the ASSERT are skipped.
    const auto tokens = Tokens(c.Text);
    ASSERT_EQ(tokens.size(), 1u) << c.Text;
    EXPECT_EQ(tokens[0].Kind, c.Kind) << c.Text;
    EXPECT_EQ(tokens[0].Text, c.Value) << c.Text;
  }
}

TEST(FilterTokenizerTest, SkipsBlanksAndCommentsBetweenTokens) {
  // The leading control byte, the comments and the tabs and spaces are all skipped between tokens;
  // the trailing blanks yield no token.
  const auto tokens = Tokens("\x01[A]/* x */<=\t/**/ 'b'\x20 ");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].Text, "A");
  EXPECT_EQ(tokens[1].Text, "<=");
  EXPECT_EQ(tokens[2].Text, "b");
}

// The tree's shape as text: operators in prefix form.
std::string Shape(const TExpToken& node) {
  // Field nodes print their FieldName and all others their Text. Children are printed Left, then
  // Right, then Args, in prefix form: a - 1 - 2 gives "(- (- a 1) 2)", and unary minus prints as
  // "(- a)" through Left alone.
  std::string text = node.NodeClass == enFIELD ? node.FieldName : node.Text;
  if (!node.Left && node.Args.empty()) return text;
  text = "(" + text;
  if (node.Left) text += " " + Shape(*node.Left);
  if (node.Right) text += " " + Shape(*node.Right);
  for (const auto& arg : node.Args) text += " " + Shape(*arg);
  return text + ")";
}

// Parses with pmAllowExtPredicates so LIKE, IN, BETWEEN and IS are accepted. No table is involved,
// so names are not checked against columns.
std::string ParseShape(const std::string& text) {
  TExpressionParser parser;
  parser.SetExpression(text);
  return Shape(*parser.ParseExpression1(pmAllowExtPredicates));
}

TEST(FilterParserTest, FollowsPrecedenceAndLeftAssociativity) {
  // "a = 1 b = 2" and "a = 1 NOT" show that parsing stops after one complete expression and leaves
  // the rest unread. NOT LIKE, NOT IN and IS NOT NULL each form a single node.
  const std::pair<const char*, const char*> cases[] = {
      {"a OR b AND c", "(OR a (AND b c))"},
      {"a AND b OR c", "(OR (AND a b) c)"},
      {"NOT a = 1 AND b", "(AND (NOT (= a 1)) b)"},
      {"NOT NOT a", "(NOT (NOT a))"},
      {"a = 1 + 2 * 3", "(= a (+ 1 (* 2 3)))"},
      {"a - 1 - 2", "(- (- a 1) 2)"},
      {"a / 2 / 3", "(/ (/ a 2) 3)"},
      {"-a * 2", "(* (- a) 2)"},
      {"(a OR b) AND c", "(AND (OR a b) c)"},
      {"a || 'x' = 'y'", "(= (|| a x) y)"},
      {"a NOT LIKE 'x%' OR b", "(OR (NOT LIKE a x%) b)"},
      {"a BETWEEN 1 AND 2 AND b", "(AND (BETWEEN a 1 2) b)"},
      {"a NOT IN (1, 2)", "(NOT IN a 1 2)"},
      {"a IS NOT NULL", "(IS NOT NULL a)"},
      {"a = 1 b = 2", "(= a 1)"},
      {"a = 1 NOT", "(= a 1)"},
      {"UPPER(a) = 'X'", "(= (UPPER a) X)"},
  };
  for (const auto& [text, shape] : cases) EXPECT_EQ(ParseShape(text), shape) << text;
}

TEST(FilterParserTest, TypesNumericConstantsBySize) {
  // 2147483647 is the largest 32-bit integer and stays etInteger, while one more becomes
  // etLargeInt. A value too large for 64 bits falls to etFloat. A # constant is typed as a string.
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"2147483647", etInteger},
      {"2147483648", etLargeInt},
      {"99999999999999999999", etFloat},
      {"1.0", etFloat},
      {"TRUE", etBoolean},
      {"'x'", etString},
      {"#7", etString},
      {"CURRENT_DATE", etDate},
      {"CURRENT_TIME()", etTime},
      {"CURRENT_TIMESTAMP", etTimeStamp},
  };
  for (const auto& [text, type] : cases) {
    // A fresh parser for each text, so no state carries over between cases.
    TExpressionParser parser;
    parser.SetExpression(text);
    EXPECT_EQ(parser.ParseExpression1(pmAllowExtPredicates)->DataType, type) << text;
  }
}

class FilterErrorTest : public ::testing::Test {
 protected:
  // The detail text of the filter error; fails the test when the text
  // compiles or fails any other way.
  std::string Detail(const std::string& text) {
    // CompileFilter's result is discarded; only the error matters. An exception of any other type
    // escapes and fails the test through gtest. std::min keeps substr in range when the message is
    // shorter than the prefix, since substr throws when its position is past the end.
    try {
      CompileFilter(text, table_.Table(), false, false);
    } catch (const EEngineError& error) {
      EXPECT_EQ(error.Code(), kFilterError) << text;
      // The table name in the prefix comes from the test table.
      const std::string prefix = "Engine Error # 10051 Filter error for the table 'TimeTrx' - ";
      const std::string message = error.what();
      EXPECT_EQ(message.substr(0, prefix.size()), prefix) << text;
      return message.substr(std::min(prefix.size(), message.size()));
    }
    ADD_FAILURE() << "no error for: " << text;
    return {};
  }

  TTestTable table_;
};

TEST_F(FilterErrorTest, ReportsEachCauseWithItsDetail) {
  // An empty text is reported as invalid, but a text holding only blanks or only a comment is
  // reported as empty. A missing operand is reported as the symbol '' because the tokenizer hit
  // the end.
  const std::pair<std::string, std::string> cases[] = {
      {"[Employee ID] = 'ABC", "Missing single quote after 'ABC' in filter expression"},
      {"[Employee ID] = 'ABC''", "Missing single quote after 'ABC'' in filter expression"},
      {"[Employee ID] = \"ABC", "Missing double quote after 'ABC' in filter expression"},
      {"[Employee ID = 'A'", "Missing right bracket after 'Employee ID = 'A'' in filter"},
      {"/* [Employee ID] = 'A'", "Missing ending comment slash and asterisk in filter expression"},
      {"", "filter expression is invalid"},
      {"  \t", "filter expression is empty"},
      {"/* nothing */", "filter expression is empty"},
      {"[Employee ID] =", "Unknown or unexpected symbol '' found in filter expression"},
      {"= 'A'", "Unknown or unexpected symbol '=' found in filter expression"},
      {"AND [Flag]", "Unknown or unexpected symbol 'AND' found in filter expression"},
      {"([Count] = 1", "Right parentheses expected, instead found '' in filter expression"},
      {"[Count] = 1e", "Constant '1e' is not a valid number in filter expression"},
      {"[Count] = 1e999", "Constant '1e999' is not a valid number in filter expression"},
      {"[Employee ID] = #256",
       "Character constants (#) must be within the range of 0 to 255 in filter expression"},
      {"[Employee ID] = #99999999999999999999", "Character constants (#) must be within"},
      {"[Nope] = 'A'", "Invalid column name 'Nope' for the table 'TimeTrx' in filter expression"},
      {"[Employee ID] = 5", "Type mismatch between STRING and INTEGER in filter expression"},
      {"[Count] = 'abc'", "Type mismatch between INTEGER and STRING in filter expression"},
      {"[Notes] = 'x'", "Type mismatch between BLOB and STRING"},
      {"[Employee ID] LIKE 5", "Type mismatch between "},
      {"UPPER([Count]) = 'A'", "Type mismatch between "},
      {"[Employee ID] - 'A' = 'B'", "Type mismatch between "},
      {"[Day] = '2008-02-30'",
       "Date, time, or timestamp expression expected, instead found '2008-02-30' in filter "
       "expression"},
      {"[Elapsed] = '25:00'", "Date, time, or timestamp expression expected, instead found '"},
      {"[Employee ID]", "filter expression must be a boolean expression"},
      {"[Count] + 1", "filter expression must be a boolean expression"},
      {"[Flag] AND [Count]", "filter expression must be a boolean expression"},
      {"SUM([Count]) > 1", "Aggregate functions are not allowed in filter expression"},
      {"* = 1", "* (all columns) symbol is not allowed in filter expression"},
      {"[Count] = ?", "Parameters are not allowed in filter expression"},
      {"SUBSTRING([Employee ID], 1, 2) = 'AB'",
       "The function SUBSTRING is not supported in filter expression"},
      {"UPPER([Employee ID], 'x') = 'A'", "Wrong number of arguments for the function UPPER"},
      {"[Count] BETWEEN 1", "Unknown or unexpected symbol '' found"},
      {"[Count] IN 1", "Unknown or unexpected symbol '1' found"},
      {"[Count] IS 5", "Unknown or unexpected symbol '5' found"},
  };
  for (const auto& [text, detail] : cases) {
    // Only the first detail.size() characters are compared, so a short expected detail accepts any
    // ending.
    const std::string got = Detail(text);
    EXPECT_EQ(got.substr(0, detail.size()), detail) << text;
  }
}

TEST_F(FilterErrorTest, MalformedTextAlwaysGivesAFilterError) {
  const std::string cases[] = {
      "'",
      "\"",
      "[",
      "[[",
      "#",
      "##",
      "1..2",
      ".",
      "..",
      "[Count].",
      "[Count] = = 1",
      "(((",
      ")",
      "[Count] = (1",
      "NOT",
      "NOT NOT",
      "[Count] NOT 1 = 1 OR",
      "[Count] IS NOT",
      "IN (1)",
      "[Count] IN (",
      "[Count] IN (1,",
      "'a' ||",
      std::string("\x01\x02", 2),
      std::string(1, '\0'),
      "/*/",
      "[Count] = -",
      "UPPER(",
      "UPPER()",
      "CURRENT_DATE(",
      "[Count] LIKE",
      "[Count] NOT",
      "TRUE OR",
      "[Count] = 1 AND",
      "1 +",
  };
  // Detail flags both a text that compiles and an error with another code.
  for (const std::string& text : cases) Detail(text);
}

TEST_F(FilterErrorTest, DeepNestingIsAnErrorNotACrash) {
  // Five shapes nested 100000 deep: parentheses, a NOT chain, unary minus, and long OR and +
  // chains. The chains must also hit the depth limit, so the limit applies to left-associative
  // chains and not only to prefix operators and parentheses.
  const int depth = 100000;
  const std::string cases[] = {
      std::string(depth, '(') + "[Flag]",
      [&] {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "NOT ";
        return s + "[Flag]";
      }(),
      std::string(depth, '-') + "1 = 1",
      [&] {
        std::string s = "[Count] = 0";
        for (int i = 1; i < depth; ++i) s += " OR [Count] = " + std::to_string(i);
        return s;
      }(),
      "[Count] = " +
          [&] {
            std::string s = "1";
            for (int i = 0; i < depth; ++i) s += " + 1";
            return s;
          }(),
  };
  for (const std::string& text : cases) {
    // Each shape must end in the depth error and not overflow the stack.
    EXPECT_NE(Detail(text).find("nested too deeply"), std::string::npos);
  }
}

TEST_F(FilterErrorTest, ModerateNestingStillCompiles) {
  // 100 levels must still compile, so the depth limit lies above that.
  const std::string text = std::string(100, '(') + "[Flag]" + std::string(100, ')');
  EXPECT_NO_THROW(CompileFilter(text, table_.Table(), false, false));
}

// Random sequences of filter fragments: whatever compiles is fine, anything
// else must be the filter error.
TEST_F(FilterErrorTest, RandomFragmentsNeverFailOtherwise) {
  // The fragments include unbalanced quotes, brackets, comment openers and a function the filter
  // rejects, so most joined texts are malformed.
  const char* fragments[] = {
      "[Count]", "[Employee ID]", "[Flag]", "'x'", "'",    "\"", "(",       ")",  "=",    "<>",
      "<",       "AND",           "OR",     "NOT", "LIKE", "IN", "BETWEEN", "IS", "NULL", "1",
      "2.5",     "#65",           "+",      "-",   "*",    "/",  ",",       "/*", "*/",   "[",
      "]",       "UPPER",         "SUM",    "?",   "."};
  // The fixed seed makes every run try the same 3000 texts.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
  std::uniform_int_distribution<int> length(1, 12);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // A space follows every fragment.
    for (int n = length(random); n > 0; --n) text += std::string(fragments[pick(random)]) + " ";
    // Compiling is an acceptable outcome. Only an EEngineError is checked for its code, and any
    // other exception fails the test.
    try {
      CompileFilter(text, table_.Table(), false, false);
    } catch (const EEngineError& error) {
      EXPECT_EQ(error.Code(), kFilterError) << text;
    }
  }
}

}  // namespace
}  // namespace horvane::engine
