// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The engine's single error type and its numbered message table.
//
// Lower layers of the engine answer with plain error numbers (or negated
// numbers where a handle is also returned); the caller that cannot go on
// raises them as an EEngineError. The message of an error is
//   "Engine Error # <code> <text>"
// where <text> comes from one fixed table, its "%s" placeholders filled in
// order from the context strings (table, field or index names, details).

#include <stdexcept>
#include <string>
#include <vector>

namespace horvane::engine {

// Read status codes: a read that finds no record answers one of these
// instead of raising.
inline constexpr int kBeginningOfTable = 8705;
inline constexpr int kEndOfTable = 8706;
inline constexpr int kNoCurrentRecord = 8709;

// Error numbers, grouped by the layer that meets them first.
inline constexpr int kRecordChanged = 8708;
inline constexpr int kEndOfBlob = 8711;
inline constexpr int kHeaderCorrupt = 8961;
inline constexpr int kRecordBuffersCorrupt = 8962;
inline constexpr int kBlobBuffersCorrupt = 8963;
inline constexpr int kIndexPagesCorrupt = 8965;
inline constexpr int kReadError = 9217;
inline constexpr int kWriteError = 9218;
inline constexpr int kMaxRecordSize = 9477;
inline constexpr int kTableFull = 9479;
inline constexpr int kTooManyFilters = 9482;
inline constexpr int kIndexLimits = 9487;
inline constexpr int kFieldLimits = 9492;
inline constexpr int kTooManyOpenBlobs = 9494;
inline constexpr int kTooManyBlobFields = 9498;
inline constexpr int kKeyViolation = 9729;
inline constexpr int kBelowMinimum = 9730;
inline constexpr int kAboveMaximum = 9731;
inline constexpr int kRequiredValue = 9732;
inline constexpr int kPrimaryIndexExists = 9993;
inline constexpr int kInvalidBlobOffset = 9998;
inline constexpr int kInvalidFieldDefinition = 10000;
inline constexpr int kInvalidValidityCheck = 10006;
inline constexpr int kMissingIndexName = 10010;
inline constexpr int kInvalidPassword = 10015;
inline constexpr int kInvalidIndexName = 10022;
inline constexpr int kInvalidIndexFieldNumber = 10023;
inline constexpr int kInvalidKeySize = 10026;
inline constexpr int kDuplicateIndexName = 10027;
inline constexpr int kInvalidBlobLength = 10029;
inline constexpr int kInvalidBlobHandle = 10030;
inline constexpr int kTableInUse = 10031;
inline constexpr int kInvalidFieldName = 10038;
inline constexpr int kInvalidFilterHandle = 10050;
inline constexpr int kFilterError = 10051;
inline constexpr int kLockFailure = 10249;
inline constexpr int kMustBeExclusive = 10253;
inline constexpr int kRecordInUse = 10258;
inline constexpr int kInvalidBlobField = 10753;
inline constexpr int kTableNotFound = 11010;
inline constexpr int kAccessDenied = 11013;
inline constexpr int kWrongVersion = 12035;
inline constexpr int kInvalidIndexField = 12292;
inline constexpr int kTableExists = 13060;
inline constexpr int kLanguageDriverMissing = 15878;

// The message text of a code, placeholders unfilled; "Unknown error" for a
// code the table does not hold.
std::string EngineErrorText(int code);

// The full message: "Engine Error # <code> <text>" with each "%s" replaced
// by the next context string (an empty string once they run out; surplus
// context strings are ignored).
std::string FormatEngineError(int code, const std::vector<std::string>& context);

class EEngineError : public std::runtime_error {
 public:
  explicit EEngineError(int code, std::vector<std::string> context = {});

  int Code() const { return code_; }
  const std::vector<std::string>& Context() const { return context_; }

 private:
  int code_;
  std::vector<std::string> context_;
};

[[noreturn]] void RaiseEngineError(int code, std::vector<std::string> context = {});

}  // namespace horvane::engine
