// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Small builders shared by the engine tests.

#include <cstdint>
#include <string>

#include "engine/public/FieldTypes.h"
#include "engine/storage/FieldDefinition.h"

namespace horvane::engine::test_util {

// A field definition as a table declares it; the size only counts for the
// types that keep a declared size.
inline TFieldDefinition MakeField(int fieldNo, const std::string& name, TFieldType type,
                                  int size = 0) {
  TFieldDefinition d;
  d.FieldNo = static_cast<std::uint16_t>(fieldNo);
  d.SetName(name);
  d.DataType = EngineTypeOf(type).DataType;
  d.SubType = EngineTypeOf(type).SubType;
  if (KeepsDeclaredSize(type)) d.Size = static_cast<std::uint8_t>(size);
  return d;
}

}  // namespace horvane::engine::test_util
