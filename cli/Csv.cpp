/*
 * Writes and reads comma-separated text. CsvField quotes a field only when it must, and CsvRecord
 * joins fields into one line ended by CR LF. ParseCsv walks the text byte by byte with a quote
 * state, gathering fields into rows. It throws std::runtime_error naming the line when quoting is
 * malformed.
 */
#include "cli/Csv.h"

#include <stdexcept>

namespace horvane::cli {

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    // A quote is doubled, so say "hi" becomes "say ""hi""".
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

std::vector<CsvRow> ParseCsv(std::string_view text) {
  std::vector<CsvRow> rows;
  CsvRow row;
  std::string field;
  bool inQuotes = false;
  bool wasQuoted = false;  // the current field had a closing quote
  bool rowHasContent = false;
  int line = 1;
  const auto fail = [&](const char* what) {
    throw std::runtime_error("CSV line " + std::to_string(line) + ": " + what);
  };
  // A blank line leaves one empty unquoted field and is dropped. A line holding only "" or only a
  // comma still counts as a row.
  const auto endRow = [&] {
    row.push_back(std::move(field));
    field.clear();
    if (rowHasContent || row.size() > 1 || !row.front().empty()) rows.push_back(std::move(row));
    row.clear();
    wasQuoted = rowHasContent = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inQuotes) {
      if (c == '"') {
        // Inside quotes, a doubled quote is one literal quote and a single quote closes the field.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          inQuotes = false;
          wasQuoted = true;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
      wasQuoted = false;
      rowHasContent = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRow();
      ++line;
    } else if (c == '"') {
      if (!field.empty() || wasQuoted) fail("a quote inside an unquoted field");
      inQuotes = true;
      rowHasContent = true;
    } else {
      if (wasQuoted) fail("text after a closing quote");
      field += c;
    }
  }
  if (inQuotes) fail("a quoted field is never closed");
  // Text that has no final line end still yields its last row, including a lone quoted empty
  // field.
  if (!field.empty() || !row.empty() || wasQuoted) endRow();
  return rows;
}

}  // namespace horvane::cli
