// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A title too long for the page header is cut short with "…" so that it
// never runs into the date at its left or the page number at its right,
// measured as the painter lays texts out; a title that fits stays whole.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "ReportFixture.h"
#include "print/ReportPainter.h"

namespace horvane::testing {
namespace {

// The left page margin in pixels; the header texts sit at offsets from it, and the title box sits
// at kLeft + 208.
constexpr int kLeft = 48;

void EnsureApplication() {
  // Only one application object may exist, so later calls return at once; it is never deleted and
  // lasts for the whole process.
  if (QCoreApplication::instance() != nullptr) return;
  // The offscreen platform lets Qt measure fonts without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // These are static because the application object keeps argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "print_ReportTitleTest";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  // For example, Repeated("Week 50 of the year ", 15) gives 15 × 20 = 300 characters.
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

class ReportTitleTest : public TReportFixture {
 protected:
  void SetUp() override {
    EnsureApplication();
    TReportFixture::SetUp();
    // Cutting then uses the same text widths the painter lays out with, which are also the widths
    // the checks below measure.
    report_.TextWidth = print::ReportTextWidth;
  }
};

TEST_F(ReportTitleTest, ALongTitleIsCutShortAndNeverRunsIntoTheDateOrThePageNumber) {
  struct TCase {
    const char* Name;
    std::string Title;
    bool Cut;
  };
  const TCase cases[] = {
      {"the designed title", "Horvane", false},
      {"a title a little wider than its box", std::string(36, 'W'), false},
      {"300 letters", Repeated("Week 50 of the year ", 15), true},
      {"300 accented letters", Repeated("\xC3\xA9", 300), true},
      {"300 characters beyond Latin", Repeated("\xE6\x97\xA5", 300), true},
  };
  // Once the picked font is set, it stays for every remaining case of that pass.
  for (const bool pickedFont : {false, true}) {
    if (pickedFont) {
      settings_.PrinterFont = {"Liberation Mono", 0, -13, TFontPitch::Fixed, 10, false, false};
    }
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (pickedFont ? ", picked font" : ", designed font"));
      // Each case adds one line; the tables are reopened at the end of each case so that lines
      // never pile up across cases.
      AddLine("ANN", "08:00", "09:00", 60);
      report_.Title = c.Title;
      const print::TReportLayout layout = Run();
      const print::TReportPage& page = layout.Pages.at(0);
      const print::TTextItem title = [&] {
        for (const print::TTextItem& item : Texts(page)) {
          // The title is found by its box rather than its text, since a cut title's text is not
          // known in advance.
          if (item.Box.Left == kLeft + 208 && item.Box.Top == 48) return item;
        }
        ADD_FAILURE() << "no title";
        return print::TTextItem{};
      }();
      const print::TTextItem date = Find(page, "03/16/2026 14:05");
      const print::TTextItem pageNo = Find(page, "Page: 1");
      if (c.Cut) {
        EXPECT_TRUE(title.Text.ends_with("\xE2\x80\xA6")) << title.Text;
        // The marker takes three bytes; everything before it must be the start of the original
        // title.
        EXPECT_TRUE(c.Title.starts_with(title.Text.substr(0, title.Text.size() - 3)));
        // size() counts bytes, so with multi-byte letters 12 bytes means fewer than 12 letters.
        EXPECT_GT(title.Text.size(), 12u) << "as much as fits is kept";
      } else {
        EXPECT_EQ(title.Text, c.Title);
      }
      const double width = print::ReportTextWidth(title.Font, title.Text);
      // The title is centred in its box, so its ink spans centre ± width / 2; the date is
      // left-aligned and the page number right-aligned, which gives their inner edges.
      const double centre = title.Box.Left + title.Box.Width / 2.0;
      const double dateRight = date.Box.Left + print::ReportTextWidth(date.Font, date.Text);
      const double pageNoLeft =
          pageNo.Box.Right() - print::ReportTextWidth(pageNo.Font, pageNo.Text);
      EXPECT_GT(centre - width / 2, dateRight);
      EXPECT_LT(centre + width / 2, pageNoLeft);
      dm_.CloseTimeTables();
      dm_.OpenTimeTables();
    }
  }
}

}  // namespace
}  // namespace horvane::testing
