// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The report's own PDF writer against the painted PDF of the same layout:
// pdftotext must read the same text, placed the same, from both; what the
// writer cannot show goes to the painter.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ReportFixture.h"
#include "print/PdfReportWriter.h"
#include "print/ReportPdf.h"

namespace horvane::testing {
namespace {

// Fonts and painting need an application object; the tests run without a
// display.
void EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "print_PdfReportWriterTest";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

// The report's designed face resolves to whatever the machine has (a
// TrueType face on one machine, a CFF one the own writer leaves to the
// painter on another); the comparison is pinned to a face the project's
// scripts install.
constexpr const char* kPinnedFace = "DejaVu Sans Mono";

void PinFace(print::TReportLayout& layout) {
  for (print::TReportPage& page : layout.Pages) {
    for (print::TReportItem& item : page.Items) {
      if (auto* text = std::get_if<print::TTextItem>(&item)) text->Font.Face = kPinnedFace;
    }
  }
}

QByteArray PdfOf(const print::TReportLayout& layout, bool painted) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (painted) {
    EXPECT_TRUE(print::PaintReportPdf(layout, buffer, QStringLiteral("Time Listing")));
  } else {
    EXPECT_EQ(print::WriteLayoutPdf(layout, buffer, QStringLiteral("Time Listing")),
              print::TPdfWriteResult::Written);
  }
  return buffer.data();
}

// pdftotext's reading of a PDF; with `layout`, spaced as the page places
// the texts.
QString TextOf(const QByteArray& pdf, bool layout = true) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("report.pdf"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pdf);
  file.close();
  QProcess process;
  QStringList arguments;
  if (layout) arguments << QStringLiteral("-layout");
  arguments << path << QStringLiteral("-");
  process.start(QStringLiteral("pdftotext"), arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << "pdftotext (poppler-utils) did not run";
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

class PdfReportWriterTest : public TReportFixture {
 protected:
  void SetUp() override {
    EnsureApplication();
    TReportFixture::SetUp();
  }
};

TEST_F(PdfReportWriterTest, ReadsAsThePaintedPdfOnEveryPage) {
  // Hundredths, the rounding note, an ID with a letter outside ASCII and
  // enough lines for several pages.
  settings_.ResultUnits = false;
  settings_.Rounding = 5;
  const std::string zoe = "ZO\xC9";  // "ZOÉ" as stored
  AddLine(zoe, "08.00", "16.50", 510);
  AddLine(zoe, "17.00", "17.25", 15);
  for (int i = 0; i < 70; ++i) AddLine("ANN", "08.00", "08.50", 30);
  print::TReportLayout layout = Run();
  ASSERT_GE(layout.Pages.size(), 2u);
  PinFace(layout);

  const QString own = TextOf(PdfOf(layout, false));
  const QString painted = TextOf(PdfOf(layout, true));
  EXPECT_EQ(own.toStdString(), painted.toStdString());
  for (const char* expected :
       {R"(Employee:\s+ANN\n)", R"(Employee:\s+ZOÉ\n)", R"(\s8\.50\n)", R"(\s\.25\s)",
        R"(\s8\.75\n)", R"(Note: Rounding of input times is in effect\.)", R"(Page: 2)"}) {
    EXPECT_TRUE(own.contains(QRegularExpression(QString::fromUtf8(expected)))) << expected;
  }
  EXPECT_EQ(own.count(QChar('\f')), static_cast<qsizetype>(layout.Pages.size()));
}

TEST_F(PdfReportWriterTest, TextOutsideWindows1252GoesToThePainterWhole) {
  print::TReportLayout layout;
  print::TReportPage& page = layout.Pages.emplace_back();
  page.Number = 1;
  print::TTextItem plain;
  plain.Box = {48, 48, 200, 0};
  plain.Text = "Total";
  page.Items.push_back(plain);
  print::TTextItem checked = plain;
  checked.Box.Top = 80;
  checked.Text = "Checked \xE2\x9C\x93";  // U+2713
  page.Items.push_back(checked);

  QBuffer own;
  own.open(QIODevice::WriteOnly);
  EXPECT_EQ(print::WriteLayoutPdf(layout, own, QStringLiteral("T")),
            print::TPdfWriteResult::Unsupported);
  EXPECT_TRUE(own.data().isEmpty());

  QBuffer written;
  written.open(QIODevice::WriteOnly);
  ASSERT_TRUE(print::WriteReportPdf(layout, written, QStringLiteral("T")));
  const QString text = TextOf(written.data(), false);
  EXPECT_TRUE(text.contains(QStringLiteral("Total"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Checked \xE2\x9C\x93"))) << text.toStdString();
}

TEST_F(PdfReportWriterTest, AnEmptyLayoutIsOneBlankPageAsPainted) {
  const print::TReportLayout empty;
  for (const bool painted : {false, true}) {
    SCOPED_TRACE(painted ? "painted" : "own");
    EXPECT_EQ(TextOf(PdfOf(empty, painted)).toStdString(), "\f");
  }
}

TEST_F(PdfReportWriterTest, ADeviceThatRefusesBytesIsAFailure) {
  AddLines("ANN", 3);
  print::TReportLayout layout = Run();
  PinFace(layout);
  QBuffer closed;  // never opened: every write fails
  EXPECT_EQ(print::WriteLayoutPdf(layout, closed, QStringLiteral("T")),
            print::TPdfWriteResult::NotWritten);
}

}  // namespace
}  // namespace horvane::testing
