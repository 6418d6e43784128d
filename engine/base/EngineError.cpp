// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/EngineError.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace horvane::engine {
namespace {

// One entry per error code: the code and a printf-style template whose %s markers
// FormatEngineError fills, in order, from the context list.
struct TMessage {
  int code;
  const char* text;
};

// Sorted by code so that lookups can bisect.
constexpr TMessage kMessages[] = {
    {kBeginningOfTable, "Beginning of table '%s' unexpectedly encountered"},
    {kEndOfTable, "End of table '%s' unexpectedly encountered"},
    {kRecordChanged,
     "Record has been changed or deleted by another user, session, or table cursor in the "
     "table '%s'"},
    {kNoCurrentRecord, "No current record in the table '%s'"},
    {kEndOfBlob, "End of blob data in the table '%s' reached prematurely"},
    {kHeaderCorrupt, "Header information corrupt in the table '%s'"},
    {kRecordBuffersCorrupt, "Data record buffers corrupt in the table '%s'"},
    {kBlobBuffersCorrupt, "BLOB block buffers corrupt in the table '%s'"},
    {kIndexPagesCorrupt, "Index page buffers corrupt in the table '%s'"},
    {kReadError, "Error reading from the table '%s'"},
    {kWriteError, "Error writing to the table '%s'"},
    {kMaxRecordSize, "Maximum record size exceeded in the table '%s'"},
    {kTableFull, "The table '%s' is full and cannot contain any more data"},
    {kTooManyFilters, "Too many filters defined for the table '%s'"},
    {kIndexLimits,
     "Maximum or minimum limits on number of indexes or fields in an index exceeded in the "
     "table '%s'"},
    {kFieldLimits,
     "Maximum or minimum limits on number of fields, auto-increment field value, or field size "
     "exceeded in the table '%s'"},
    {kTooManyOpenBlobs, "Too many blobs opened in the table '%s'"},
    {kTooManyBlobFields,
     "Too many blob fields or invalid blob block size specified for the table '%s'"},
    {kKeyViolation, "Duplicate key found in the index '%s' of the table '%s'"},
    {kBelowMinimum,
     "The value for the field '%s' in the table '%s' is below the minimum allowable value"},
    {kAboveMaximum,
     "The value for the field '%s' in the table '%s' is above the maximum allowable value"},
    {kRequiredValue, "A value must be provided for the field '%s' in the table '%s'"},
    {kPrimaryIndexExists,
     "A primary index is already defined for the table '%s' and cannot be added again"},
    {kInvalidBlobOffset, "Invalid blob offset into the table '%s' specified"},
    {kInvalidFieldDefinition,
     "Invalid field definition specified for the field '%s' in the table '%s'"},
    {kInvalidValidityCheck,
     "Invalid default, min or max validity check, or expression specified for the field '%s' "
     "in the table '%s'"},
    {kMissingIndexName, "The secondary index name is missing or not specified for the table '%s'"},
    {kInvalidPassword, "Password provided for the table '%s' is invalid"},
    {kInvalidIndexName, "Invalid secondary index name '%s' specified for the table '%s'"},
    {kInvalidIndexFieldNumber,
     "Invalid field number '%s' specified in the index '%s' for the table '%s'"},
    {kInvalidKeySize, "Invalid key size specified in the index '%s' for the table '%s'"},
    {kDuplicateIndexName, "The secondary index '%s' already exists for the table '%s'"},
    {kInvalidBlobLength, "Invalid blob length in the table '%s'"},
    {kInvalidBlobHandle, "Invalid blob handle for the table '%s' specified"},
    {kTableInUse, "The table '%s' is already in use"},
    {kInvalidFieldName, "Invalid or duplicate field name '%s' specified for the table '%s'"},
    {kInvalidFilterHandle, "Invalid filter handle specified for the table '%s'"},
    {kFilterError, "Filter error for the table '%s' - %s"},
    {kLockFailure, "General lock failure with the table '%s'"},
    {kMustBeExclusive, "The table '%s' must be opened exclusively"},
    {kRecordInUse, "Record in the table '%s' is in use by another user"},
    {kInvalidBlobField, "Invalid blob field '%s' specified for the table '%s'"},
    {kTableNotFound, "Table '%s' does not exist"},
    {kAccessDenied, "Access denied to table '%s'"},
    {kWrongVersion, "The table '%s' is not the correct version"},
    {kInvalidIndexField, "Invalid field '%s' specified for the index '%s' in the table '%s'"},
    {kTableExists, "The table '%s' already exists"},
    {kLanguageDriverMissing,
     "The language driver for the table '%s' is not available or installed"},
};

// Evaluated at compile time: each code must be strictly greater than the one before it. This
// proves the table is sorted and holds no duplicate codes, which the lower_bound in
// EngineErrorText relies on.
constexpr bool MessagesSorted() {
  for (std::size_t i = 1; i < std::size(kMessages); ++i) {
    if (kMessages[i - 1].code >= kMessages[i].code) return false;
  }
  return true;
}
// An entry out of order or repeated stops the build, rather than letting lookups miss codes.
static_assert(MessagesSorted(), "message table must be sorted by code without duplicates");

}  // namespace

std::string EngineErrorText(int code) {
  const auto* end = std::end(kMessages);
  // Bisects by code: lower_bound yields the first entry whose code is not less than the one asked
  // for.
  const auto* it = std::lower_bound(std::begin(kMessages), end, code,
                                    [](const TMessage& m, int c) { return m.code < c; });
  // A code absent from the table lands past the end or on a larger code. It gets "Unknown error",
  // which holds no %s, so any context given is dropped.
  if (it == end || it->code != code) return "Unknown error";
  return it->text;
}

std::string FormatEngineError(int code, const std::vector<std::string>& context) {
  const std::string text = EngineErrorText(code);
  // The result starts "Engine Error # <code> " and continues with the template, with each %s
  // replaced.
  std::string message = "Engine Error # " + std::to_string(code) + " ";
  // Only a size hint for the context strings; longer context still works, with the string growing
  // as needed.
  message.reserve(message.size() + text.size() + 64);
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the two bytes "%s" form a placeholder; a lone '%', or a '%' at the end of the template,
    // is copied through unchanged.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      // Example: kKeyViolation with {"ByName", "Work"} gives "Duplicate key found in the index
      // 'ByName' of the table 'Work'". With only {"Work"}, the index reads 'Work' and the table
      // reads ''. Surplus context entries are ignored.
      if (next < context.size()) message += context[next];
      // Advances even when no entry was there, so each later placeholder still takes the entry at
      // its own position.
      ++next;
      // Skips the 's' of the placeholder.
      ++i;
    } else {
      message += text[i];
    }
  }
  return message;
}

// The base class is built before the members, so the message is formatted while context is still
// whole, and only then moved into context_.
EEngineError::EEngineError(int code, std::vector<std::string> context)
    : std::runtime_error(FormatEngineError(code, context)),
      code_(code),
      context_(std::move(context)) {}

// Always throws; it never returns to the caller.
void RaiseEngineError(int code, std::vector<std::string> context) {
  throw EEngineError(code, std::move(context));
}

}  // namespace horvane::engine
