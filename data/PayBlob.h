// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pay data as a document stores them: text lines in the container's
// "Desc Stream Blob" (the layout is in data/PayBlob.md).
//
// A document without pay data leaves that blob empty, exactly as documents
// were written before pay existed. Pay data that cannot be read are kept as
// their bytes (TPayData::Unreadable) and stored again as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/PayRules.h"

namespace horvane {

// The lines of `pay` (Windows-1252, as the IDs are stored); none for empty
// pay data. Unreadable pay data have no lines: their bytes are stored.
std::vector<std::string> WritePayLines(const TPayData& pay);

// The pay data of `lines`, or nothing with the first problem in `problem`
// (a sentence without a final stop, naming the line).
std::optional<TPayData> ReadPayLines(const std::vector<std::string>& lines, std::string& problem);

// The blob's bytes for `pay`: nothing for empty pay data, the kept bytes of
// unreadable ones, else the lines each ended by CR LF.
std::string PayBlobBytes(const TPayData& pay);

// The pay data of a blob's bytes: empty pay data for an empty blob; for
// bytes that are not sound pay lines, unreadable pay data that keep them,
// with the reason in `problem` (else `problem` is cleared).
TPayData PayDataOfBlob(std::string_view bytes, std::string& problem);

// What a load says when the pay data of a document cannot be read.
inline constexpr std::string_view kUnreadablePayMessage =
    "The pay data of this document could not be read. The time cards were loaded; the pay data "
    "are kept unchanged until you change them.";

}  // namespace horvane
