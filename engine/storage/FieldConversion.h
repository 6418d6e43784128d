// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Carrying a field value over into a field of another type or size, as a
// restructure does when a field keeps its number but changes its
// definition.
//
// A value converts when nothing of it is lost:
//   - the same type and size: the bytes as they are;
//   - texts: when the text fits the new declared size;
//   - bytes and varbytes: into a size at least as large, zero-padded;
//   - whole numbers (smallint, integer, word, longword, largeint, boolean)
//     among themselves and into floats, BCD and extended when in range;
//   - floats, BCD and extended among themselves, and into whole numbers
//     when the value is whole and in range;
//   - a date into a timestamp (at midnight).
// Everything else does not convert. Blobs are not handled here: their
// contents are copied by the restructure itself.

#include <cstdint>

#include "engine/storage/FieldDefinition.h"

namespace horvane::engine {

// `value` holds the source field's value bytes (PhysicalSize bytes, as
// InternalGetField gives them); `out` receives the target's value bytes in
// the form InternalPutField takes (at least 256 bytes). False when the
// value cannot be carried over without loss.
bool ConvertFieldValue(const TFieldDefinition& from, const std::uint8_t* value,
                       const TFieldDefinition& to, std::uint8_t* out);

}  // namespace horvane::engine
