// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/Csv.h"

#include <sstream>
#include <stdexcept>

namespace horvane::exchange {

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string CsvRecord(const CsvRow& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += CsvField(fields[i]);
  }
  out += "\r\n";
  return out;
}

TCsvReader::TCsvReader(std::istream& in, std::size_t maxRecordBytes)
    : in_(*in.rdbuf()), maxRecordBytes_(maxRecordBytes) {
  // Excel and Notepad start a UTF-8 file with a byte order mark; it is no
  // part of the first field.
  constexpr char kMark[] = "\xEF\xBB\xBF";
  std::size_t matched = 0;
  while (matched < 3 && in_.sgetc() == static_cast<unsigned char>(kMark[matched])) {
    in_.sbumpc();
    ++matched;
  }
  // A partial mark is text of the first field.
  if (matched < 3) pending_.assign(kMark, matched);
}

int TCsvReader::Get() {
  if (pendingAt_ < pending_.size()) return static_cast<unsigned char>(pending_[pendingAt_++]);
  return in_.sbumpc();
}

int TCsvReader::Peek() {
  if (pendingAt_ < pending_.size()) return static_cast<unsigned char>(pending_[pendingAt_]);
  return in_.sgetc();
}

std::optional<CsvRow> TCsvReader::Next() {
  constexpr int kEnd = std::char_traits<char>::eof();
  while (true) {
    CsvRow row;
    std::string field;
    bool inQuotes = false;
    bool wasQuoted = false;  // the current field had a closing quote
    bool rowHasContent = false;
    std::size_t bytes = 0;
    recordLine_ = line_;
    const auto fail = [&](const char* what) {
      throw std::runtime_error("CSV line " + std::to_string(recordLine_) + ": " + what);
    };
    int c = Get();
    if (c == kEnd) return std::nullopt;
    for (;; c = Get()) {
      if (c == kEnd) {
        if (inQuotes) fail("a quoted field is never closed");
        break;
      }
      // A record without end (a device, a file with no line breaks) must not
      // take all memory before it is refused.
      if (++bytes > maxRecordBytes_) {
        fail(("the record is longer than " + (maxRecordBytes_ % 1024 == 0
                                                  ? std::to_string(maxRecordBytes_ / 1024) + " KiB"
                                                  : std::to_string(maxRecordBytes_) + " bytes"))
                 .c_str());
      }
      const char ch = static_cast<char>(c);
      if (inQuotes) {
        if (ch == '"') {
          if (Peek() == '"') {
            field += '"';
            Get();
          } else {
            inQuotes = false;
            wasQuoted = true;
          }
        } else {
          if (ch == '\n') ++line_;
          field += ch;
        }
        continue;
      }
      if (ch == ',') {
        row.push_back(std::move(field));
        field.clear();
        wasQuoted = false;
        rowHasContent = true;
      } else if (ch == '\n' || ch == '\r') {
        if (ch == '\r' && Peek() == '\n') Get();
        ++line_;
        break;
      } else if (ch == '"') {
        if (!field.empty() || wasQuoted) fail("a quote inside an unquoted field");
        inQuotes = true;
        rowHasContent = true;
      } else {
        if (wasQuoted) fail("text after a closing quote");
        field += ch;
      }
    }
    row.push_back(std::move(field));
    // Blank lines are skipped, yet counted.
    if (rowHasContent || row.size() > 1 || !row.front().empty()) return row;
    if (c == kEnd) return std::nullopt;
  }
}

std::vector<CsvRow> ParseCsv(std::string_view text) {
  std::istringstream in{std::string(text)};
  TCsvReader reader(in, text.size() + 1);
  std::vector<CsvRow> rows;
  while (auto row = reader.Next()) rows.push_back(std::move(*row));
  return rows;
}

}  // namespace horvane::exchange
