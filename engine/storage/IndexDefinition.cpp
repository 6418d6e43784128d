// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/IndexDefinition.h"

#include <algorithm>
#include <cstring>

#include "engine/public/Collation.h"

namespace horvane::engine {
namespace {

// Bytes up to and including space count as blank, so tabs, line breaks and other control bytes are
// stripped too; an all-blank view becomes empty.
std::string_view Trim(std::string_view text) {
  // The cast to unsigned char keeps bytes 128..255 from turning negative and being taken as blank.
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

TIndexDefinition EmptyIndexDefinition() {
  TIndexDefinition definition;
  // Zeroes every byte, reserved ones included, so a stored descriptor carries no leftover bytes.
  std::memset(&definition, 0, sizeof definition);
  return definition;
}

std::string GetIndexName(const TIndexDefinition& definition) {
  // A damaged length byte of 200 reads only 30 bytes instead of running past Name.
  const int length = std::min<int>(definition.NameLength, kMaxIndexNameLength);
  return std::string(definition.Name, static_cast<std::size_t>(length));
}

void SetIndexName(TIndexDefinition& definition, std::string_view name) {
  const std::size_t length = std::min<std::size_t>(name.size(), kMaxIndexNameLength);
  // Clearing first leaves every byte after a shorter name zero; a 30-byte name fills Name with no
  // terminator.
  std::memset(definition.Name, 0, sizeof definition.Name);
  std::memcpy(definition.Name, name.data(), length);
  definition.NameLength = static_cast<std::uint8_t>(length);
}

int UsedKeyFieldCount(const TIndexDefinition& definition) {
  return std::min<int>(definition.KeyFieldCount, kMaxKeyFields);
}

bool SameIndexName(std::string_view a, std::string_view b) {
  return SameNameIgnoringCase(Trim(a), Trim(b));
}

bool ValidIndexNameStart(std::string_view name) {
  name = Trim(name);
  if (name.empty()) return false;
  const unsigned char c = static_cast<unsigned char>(name.front());
  // Digits, spaces and byte 255 are refused as a first character.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 128 && c <= 254);
}

}  // namespace horvane::engine
