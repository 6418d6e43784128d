// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Comma-separated values as RFC 4180 has them: fields that hold a comma, a
// quote or a line break are quoted, quotes inside doubled.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace horvane::exchange {

using CsvRow = std::vector<std::string>;

// One field, quoted only when it needs to be.
std::string CsvField(std::string_view text);

// One record: the fields joined by commas, ended by CR LF.
std::string CsvRecord(const CsvRow& fields);

// Reads records one at a time from a stream, so that a file of any size
// costs the memory of one record. A UTF-8 byte order mark at the start is
// skipped. Lines end at CR LF, a lone CR or a lone LF; a quoted field may
// hold commas, quotes (doubled) and line breaks; blank lines are skipped.
class TCsvReader {
 public:
  TCsvReader(std::istream& in, std::size_t maxRecordBytes = 64 * 1024);

  // The next record, or nothing at the end. Throws std::runtime_error
  // naming the line the record starts on for a quote left open, text after
  // a closing quote, or a record longer than the limit.
  std::optional<CsvRow> Next();

  // The line of the file (from 1, blank lines counted) where the record
  // Next answered last starts.
  int RecordLine() const { return recordLine_; }

 private:
  int Get();
  int Peek();
  std::streambuf& in_;
  std::size_t maxRecordBytes_;
  std::string pending_;
  std::size_t pendingAt_ = 0;
  int line_ = 1;
  int recordLine_ = 1;
};

// Splits `text` into records. Lines end at CR LF or a lone LF; a quoted field
// may hold commas, quotes (doubled) and line breaks. A final line without a
// line end counts; blank lines are skipped. Throws std::runtime_error naming
// the line for a quote left open or text after a closing quote.
std::vector<CsvRow> ParseCsv(std::string_view text);

}  // namespace horvane::exchange
