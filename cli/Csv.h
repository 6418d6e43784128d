// Comma-separated values as RFC 4180 has them: fields that hold a comma, a
// quote or a line break are quoted, quotes inside doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace horvane::cli {

using CsvRow = std::vector<std::string>;

// One field, quoted only when it needs to be.
std::string CsvField(std::string_view text);

// One record: the fields joined by commas, ended by CR LF.
std::string CsvRecord(const CsvRow& fields);

// Splits `text` into records. Lines end at CR LF or a lone LF; a quoted field
// may hold commas, quotes (doubled) and line breaks. A final line without a
// line end counts; blank lines are skipped. Throws std::runtime_error naming
// the line for a quote left open or text after a closing quote.
std::vector<CsvRow> ParseCsv(std::string_view text);

}  // namespace horvane::cli
