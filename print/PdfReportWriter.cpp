// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/PdfReportWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QRawFont>
#include <bitset>
#include <charconv>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "engine/public/TextCodec.h"
#include "print/PdfFontFile.h"
#include "print/ReportPainter.h"

namespace horvane::print {
namespace {

// The fastest zlib level: page content is short, repetitive text that the
// fastest level already shrinks to under a third, and compressing is half
// of what writing the PDF costs even so. Uncompressed pages saved about a
// tenth of a long report's time but tripled its size.
constexpr int kZlibLevel = 1;

// PDF points per report pixel.
constexpr double kPointsPerPixel = 72.0 / kReportPixelsPerInch;

// A count of thousandths as a PDF number: no exponent, no locale.
void PutThousandths(std::string& out, long long scaled) {
  if (scaled < 0) {
    out += '-';
    scaled = -scaled;
  }
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, scaled / 1000).ptr);
  int fraction = static_cast<int>(scaled % 1000);
  if (fraction == 0) return;
  out += '.';
  for (int unit = 100; fraction != 0; unit /= 10) {
    out += static_cast<char>('0' + fraction / unit);
    fraction %= unit;
  }
}

// A number to a thousandth of a pixel, finer than any device shows.
long long Thousandths(double value) {
  return std::llround(value * 1000);
}

void PutNumber(std::string& out, double value) {
  PutThousandths(out, Thousandths(value));
}

void PutInt(std::string& out, long long value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// A Windows-1252 text as a PDF literal string.
void PutString(std::string& out, std::string_view bytes) {
  out += '(';
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32) {
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
    } else {
      out += c;
    }
  }
  out += ')';
}

void PutColor(std::string& out, std::uint32_t rgb, const char* op) {
  for (int shift = 16; shift >= 0; shift -= 8) {
    PutNumber(out, ((rgb >> shift) & 0xFF) / 255.0);
    out += ' ';
  }
  out += op;
  out += '\n';
}

bool Ascii(std::string_view text) {
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0x80) != 0) return false;
  }
  return true;
}

// A face as embedded once, whatever sizes use it.
struct TFace {
  QString Family;
  QString Style;
  QRawFont Raw;
  // Made with every glyph when the face is first met, to learn whether it
  // can be embedded at all; made again with the glyphs used at the end.
  TPdfFontFile File;
  std::bitset<256> Used;
  bool Italic = false;
  bool FixedPitch = false;
  int FileObject = 0;
  int DescriptorObject = 0;
};

// A report font as a PDF font resource: one per face and size, since the
// widths are the face's advances at that size as the painter uses them.
struct TFont {
  TReportFont Key;
  QRawFont Raw;
  int Face = 0;
  double Ascent = 0;
  double UnderlinePosition = 0;
  double LineThickness = 1;
  double Advances[256] = {};
  int Object = 0;
};

bool SameFont(const TReportFont& a, const TReportFont& b) {
  return a.PixelHeight == b.PixelHeight && a.Bold == b.Bold && a.Italic == b.Italic &&
         a.Face == b.Face;
}

// The bytes of the file, the places of its objects.
class TPdfFile {
 public:
  explicit TPdfFile(QIODevice& device) : device_(device) { buffer_.reserve(kBlock * 2); }

  int Reserve() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
  }
  std::string& Begin(int object) {
    offsets_[static_cast<std::size_t>(object - 1)] = written_ + buffer_.size();
    PutInt(buffer_, object);
    buffer_ += " 0 obj\n";
    return buffer_;
  }
  void End() {
    buffer_ += "endobj\n";
    if (buffer_.size() >= kBlock) Pass();
  }
  // A stream object; `extra` goes into its dictionary.
  void Stream(int object, const std::string& data, const std::string& extra = {}) {
    const QByteArray packed = qCompress(reinterpret_cast<const uchar*>(data.data()),
                                        static_cast<qsizetype>(data.size()), kZlibLevel);
    // qCompress puts the length before the zlib stream.
    const std::string_view zlib(packed.constData() + 4,
                                static_cast<std::size_t>(packed.size() - 4));
    std::string& out = Begin(object);
    out += "<< /Filter /FlateDecode /Length ";
    PutInt(out, static_cast<long long>(zlib.size()));
    out += extra;
    out += " >>\nstream\n";
    out += zlib;
    out += "\nendstream\n";
    End();
  }
  bool Finish(int catalog, int info) {
    const std::size_t xref = written_ + buffer_.size();
    buffer_ += "xref\n0 ";
    PutInt(buffer_, static_cast<long long>(offsets_.size() + 1));
    buffer_ += "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets_) {
      char entry[21];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
      buffer_.append(entry, 20);
    }
    buffer_ += "trailer\n<< /Size ";
    PutInt(buffer_, static_cast<long long>(offsets_.size() + 1));
    buffer_ += " /Root ";
    PutInt(buffer_, catalog);
    buffer_ += " 0 R /Info ";
    PutInt(buffer_, info);
    buffer_ += " 0 R >>\nstartxref\n";
    PutInt(buffer_, static_cast<long long>(xref));
    buffer_ += "\n%%EOF\n";
    Pass();
    return good_;
  }
  std::string& Buffer() { return buffer_; }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  void Pass() {
    if (good_ && !buffer_.empty()) {
      good_ = device_.write(buffer_.data(), static_cast<qint64>(buffer_.size())) ==
              static_cast<qint64>(buffer_.size());
    }
    written_ += buffer_.size();
    buffer_.clear();
  }
  QIODevice& device_;
  std::string buffer_;
  std::size_t written_ = 0;
  std::vector<std::size_t> offsets_;
  bool good_ = true;
};

class TWriter {
 public:
  TWriter(const TReportLayout& layout, QIODevice& device) : layout_(layout), file_(device) {}

  // Checks every text before a byte is written, so that a layout this
  // writer cannot show goes to the painter whole.
  bool Supported() {
    for (const TReportPage& page : layout_.Pages) {
      for (const TReportItem& item : page.Items) {
        const auto* text = std::get_if<TTextItem>(&item);
        if (text == nullptr || text->Text.empty()) continue;
        const int font = FontOf(text->Font);
        if (font < 0) return false;
        const std::string& bytes = Ascii(text->Text) ? text->Text : Stored(text->Text);
        if (!Ascii(text->Text) && refused_) return false;
        const TPdfFontFile& face =
            faces_[static_cast<std::size_t>(fonts_[static_cast<std::size_t>(font)].Face)].File;
        for (const char c : bytes) {
          const auto byte = static_cast<unsigned char>(c);
          if (byte < 32 || face.Glyphs[byte] == 0) return false;
        }
      }
    }
    return true;
  }

  bool Write(const QString& title) {
    std::string& head = file_.Buffer();
    head += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    const int catalog = file_.Reserve();
    const int pages = file_.Reserve();
    const int resources = file_.Reserve();
    const int info = file_.Reserve();
    WriteInfo(info, title);

    std::string mediaBox = "[0 0 ";
    PutNumber(mediaBox, layout_.Page.Width * kPointsPerPixel);
    mediaBox += ' ';
    PutNumber(mediaBox, layout_.Page.Height * kPointsPerPixel);
    mediaBox += ']';
    std::vector<int> kids;
    kids.reserve(layout_.Pages.size());
    std::string content;
    // A PDF without pages is not one; an empty layout gives a blank sheet,
    // as the painter's does.
    const std::vector<TReportPage> blank(layout_.Pages.empty() ? 1 : 0);
    for (const TReportPage& page : layout_.Pages.empty() ? blank : layout_.Pages) {
      content.clear();
      PageContent(page, content);
      const int stream = file_.Reserve();
      file_.Stream(stream, content);
      const int object = file_.Reserve();
      std::string& out = file_.Begin(object);
      out += "<< /Type /Page /Parent ";
      PutInt(out, pages);
      out += " 0 R /MediaBox ";
      out += mediaBox;
      out += " /Resources ";
      PutInt(out, resources);
      out += " 0 R /Contents ";
      PutInt(out, stream);
      out += " 0 R >>\n";
      file_.End();
      kids.push_back(object);
    }

    WriteFonts();
    std::string& res = file_.Begin(resources);
    res += "<< /ProcSet [/PDF /Text] /Font <<";
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
      res += " /F";
      PutInt(res, static_cast<long long>(i));
      res += ' ';
      PutInt(res, fonts_[i].Object);
      res += " 0 R";
    }
    res += " >> >>\n";
    file_.End();

    std::string& tree = file_.Begin(pages);
    tree += "<< /Type /Pages /Count ";
    PutInt(tree, static_cast<long long>(kids.size()));
    tree += " /Kids [";
    for (const int kid : kids) {
      PutInt(tree, kid);
      tree += " 0 R ";
    }
    tree += "] >>\n";
    file_.End();

    std::string& root = file_.Begin(catalog);
    root += "<< /Type /Catalog /Pages ";
    PutInt(root, pages);
    root += " 0 R >>\n";
    file_.End();
    return file_.Finish(catalog, info);
  }

 private:
  // The stored bytes of a UTF-8 item text; sets refused_ when it has a
  // character Windows-1252 cannot hold.
  const std::string& Stored(const std::string& utf8) {
    stored_.clear();
    refused_ = engine::Utf8ToWindows1252(utf8, stored_).has_value();
    return stored_;
  }

  int FontOf(const TReportFont& font) {
    if (last_ >= 0 && SameFont(fonts_[static_cast<std::size_t>(last_)].Key, font)) return last_;
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
      if (SameFont(fonts_[i].Key, font)) return last_ = static_cast<int>(i);
    }
    TFont made;
    made.Key = font;
    made.Raw = QRawFont::fromFont(ReportQFont(font));
    if (!made.Raw.isValid()) return -1;
    made.Face = FaceOf(made.Raw);
    if (made.Face < 0) return -1;
    const TPdfFontFile& face = faces_[static_cast<std::size_t>(made.Face)].File;
    // The painter's own calls, so that the advances are the very same.
    QList<quint32> glyphs;
    for (int byte = 32; byte < 256; ++byte)
      glyphs.push_back(face.Glyphs[static_cast<std::size_t>(byte)]);
    const QList<QPointF> advances = made.Raw.advancesForGlyphIndexes(glyphs);
    for (qsizetype i = 0; i < advances.size(); ++i) made.Advances[32 + i] = advances[i].x();
    made.Ascent = made.Raw.ascent();
    made.UnderlinePosition = made.Raw.underlinePosition();
    made.LineThickness = made.Raw.lineThickness();
    fonts_.push_back(std::move(made));
    return last_ = static_cast<int>(fonts_.size() - 1);
  }

  int FaceOf(const QRawFont& raw) {
    const bool italic = raw.style() != QFont::StyleNormal;
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      if (faces_[i].Family == raw.familyName() && faces_[i].Style == raw.styleName() &&
          faces_[i].Italic == italic) {
        return static_cast<int>(i);
      }
    }
    TFace face;
    face.Family = raw.familyName();
    face.Style = raw.styleName();
    face.Italic = italic;
    face.Raw = raw;
    face.File = MakePdfFontFile(raw, std::bitset<256>().set());
    if (face.File.Bytes.empty()) return -1;
    const QList<QPointF> advances =
        raw.advancesForGlyphIndexes({face.File.Glyphs['i'], face.File.Glyphs['M']});
    face.FixedPitch = advances.size() == 2 && advances[0].x() == advances[1].x();
    faces_.push_back(std::move(face));
    return static_cast<int>(faces_.size() - 1);
  }

  void WriteInfo(int info, const QString& title) {
    std::string& out = file_.Begin(info);
    out += "<< /Title <FEFF";
    char hex[5];
    for (const QChar c : title) {
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c.unicode()));
      out += hex;
    }
    out += "> /Creator (Horvane) /Producer (Horvane) /CreationDate (D:";
    out += QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    out += "Z) >>\n";
    file_.End();
  }

  void PageContent(const TReportPage& page, std::string& out) {
    const double height = layout_.Page.Height;
    // The page in report pixels, y still upwards.
    PutNumber(out, kPointsPerPixel);
    out += " 0 0 ";
    PutNumber(out, kPointsPerPixel);
    out += " 0 0 cm\n";
    bool inText = false;
    // Where the text line starts, in thousandths: texts are placed
    // relative to the one before, which keeps the page's content short
    // (and short content is what makes compressing it cheap).
    long long lineX = 0, lineY = 0;
    int font = -1;
    std::uint32_t fill = 0;
    bool fillKnown = false;
    const auto setFill = [&](std::uint32_t rgb) {
      if (fillKnown && fill == rgb) return;
      PutColor(out, rgb, "rg");
      fill = rgb;
      fillKnown = true;
    };
    const auto endText = [&] {
      if (inText) out += "ET\n";
      inText = false;
    };
    const auto rect = [&](double left, double top, double width, double rectHeight) {
      PutNumber(out, left);
      out += ' ';
      PutNumber(out, height - top - rectHeight);
      out += ' ';
      PutNumber(out, width);
      out += ' ';
      PutNumber(out, rectHeight);
      out += " re f\n";
    };
    for (const TReportItem& item : page.Items) {
      if (const auto* text = std::get_if<TTextItem>(&item)) {
        if (text->Text.empty()) continue;
        const int id = FontOf(text->Font);
        const TFont& f = fonts_[static_cast<std::size_t>(id)];
        const std::string& bytes = Ascii(text->Text) ? text->Text : Stored(text->Text);
        std::bitset<256>& used = faces_[static_cast<std::size_t>(f.Face)].Used;
        double width = 0;
        for (const char c : bytes) {
          width += f.Advances[static_cast<unsigned char>(c)];
          used.set(static_cast<unsigned char>(c));
        }
        double left = text->Box.Left;
        if (text->Alignment == TAlignment::Right)
          left = text->Box.Right() - width;
        else if (text->Alignment == TAlignment::Center)
          left += (text->Box.Width - width) / 2;
        const double baseline = text->Box.Top + f.Ascent;
        if (!inText) {
          out += "BT\n";
          lineX = lineY = 0;
        }
        inText = true;
        if (id != font) {
          out += "/F";
          PutInt(out, id);
          out += ' ';
          PutInt(out, f.Key.PixelHeight);
          out += " Tf\n";
          font = id;
        }
        setFill(text->Font.Color);
        const long long x = Thousandths(left), y = Thousandths(height - baseline);
        PutThousandths(out, x - lineX);
        out += ' ';
        PutThousandths(out, y - lineY);
        out += " Td ";
        lineX = x;
        lineY = y;
        PutString(out, bytes);
        out += " Tj\n";
        if (text->Font.Underline) {
          // Where and how thick the painter draws it: the face's line,
          // its middle half a pixel below the rounded offset.
          endText();
          const double middle = baseline + std::ceil(f.UnderlinePosition) + 0.5;
          const double x1 = std::floor(left), x2 = std::floor(left + width);
          rect(x1, middle - f.LineThickness / 2, x2 - x1, f.LineThickness);
        }
        continue;
      }
      endText();
      if (const auto* shade = std::get_if<TShadeItem>(&item)) {
        const auto gray = static_cast<std::uint32_t>(ShadeGray(shade->Level));
        setFill((gray << 16) | (gray << 8) | gray);
        rect(shade->Box.Left, shade->Box.Top, shade->Box.Width, shade->Box.Height);
      } else if (const auto* line = std::get_if<TLineItem>(&item)) {
        // A filled pixel row, as the painter draws it.
        setFill(0);
        rect(line->Box.Left, line->Box.Top, line->Box.Width, 1);
      }
    }
    endText();
  }

  void WriteFonts() {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      TFace& face = faces_[i];
      face.File = MakePdfFontFile(face.Raw, face.Used);
      face.FileObject = file_.Reserve();
      std::string length1 = " /Length1 ";
      PutInt(length1, static_cast<long long>(face.File.Bytes.size()));
      file_.Stream(face.FileObject, face.File.Bytes, length1);
    }
    for (TFont& font : fonts_) font.Object = file_.Reserve();
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      TFace& face = faces_[i];
      face.DescriptorObject = file_.Reserve();
      // The metrics of the first size that uses the face, in thousandths.
      const TFont* sized = nullptr;
      for (const TFont& font : fonts_) {
        if (font.Face == static_cast<int>(i)) {
          sized = &font;
          break;
        }
      }
      const double em = sized != nullptr ? sized->Key.PixelHeight : 1;
      std::string& out = file_.Begin(face.DescriptorObject);
      out += "<< /Type /FontDescriptor /FontName /";
      out += BaseFontName(i);
      out += " /Flags ";
      PutInt(out, 32 + (face.FixedPitch ? 1 : 0) + (face.Italic ? 64 : 0));
      out += " /FontBBox [";
      for (const int edge :
           {face.File.BoxLeft, face.File.BoxBottom, face.File.BoxRight, face.File.BoxTop}) {
        out += ' ';
        PutInt(out, edge);
      }
      out += " ] /ItalicAngle ";
      PutInt(out, face.Italic ? -12 : 0);
      out += " /Ascent ";
      PutInt(out, sized != nullptr ? std::lround(sized->Raw.ascent() * 1000 / em) : 800);
      out += " /Descent ";
      PutInt(out, sized != nullptr ? -std::lround(sized->Raw.descent() * 1000 / em) : -200);
      out += " /CapHeight ";
      PutInt(out, sized != nullptr ? std::lround(sized->Raw.capHeight() * 1000 / em) : 700);
      out += " /StemV 80 /FontFile2 ";
      PutInt(out, face.FileObject);
      out += " 0 R >>\n";
      file_.End();
    }
    for (const TFont& font : fonts_) {
      std::string& out = file_.Begin(font.Object);
      out += "<< /Type /Font /Subtype /TrueType /BaseFont /";
      out += BaseFontName(static_cast<std::size_t>(font.Face));
      out += " /FirstChar 32 /LastChar 255 /Encoding /WinAnsiEncoding /FontDescriptor ";
      PutInt(out, faces_[static_cast<std::size_t>(font.Face)].DescriptorObject);
      out += " 0 R /Widths [";
      // Thousandths of the font size: the advances the layout measured.
      for (int byte = 32; byte < 256; ++byte) {
        PutNumber(out, font.Advances[byte] * 1000 / font.Key.PixelHeight);
        out += byte % 16 == 15 ? '\n' : ' ';
      }
      out += "] >>\n";
      file_.End();
    }
  }

  // The face's name with the six-letter tag that marks a cut-down font.
  std::string BaseFontName(std::size_t face) const {
    std::string name = "HVRPT";
    name += static_cast<char>('A' + face % 26);
    name += '+';
    for (const QChar c : faces_[face].Family + faces_[face].Style) {
      if (c.unicode() < 128 && c.isLetterOrNumber()) name += static_cast<char>(c.unicode());
    }
    return name;
  }

  const TReportLayout& layout_;
  TPdfFile file_;
  std::vector<TFace> faces_;
  std::vector<TFont> fonts_;
  int last_ = -1;
  std::string stored_;
  bool refused_ = false;
};

}  // namespace

TPdfWriteResult WriteLayoutPdf(const TReportLayout& layout, QIODevice& out, const QString& title) {
  TWriter writer(layout, out);
  if (!writer.Supported()) return TPdfWriteResult::Unsupported;
  return writer.Write(title) ? TPdfWriteResult::Written : TPdfWriteResult::NotWritten;
}

}  // namespace horvane::print
