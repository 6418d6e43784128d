// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A table layout and record buffers for filter tests, built with the
// engine's own field definitions and field encoding.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/filter/FilterVerify.h"
#include "engine/public/FieldTypes.h"
#include "engine/storage/FieldDefinition.h"
#include "engine/storage/Record.h"
#include "tests/engine/EngineTestUtil.h"

namespace horvane::engine::filter_test {

using test_util::MakeField;

// The time table's fields, then one field of each other type a filter
// compares.
class TTestTable {
 public:
  // Field numbers run from 1 to 12, so each Put method finds its definition at defs_[fieldNo - 1].
  // AssignFieldOffsets gives each definition its place in the record and returns the size that
  // NewRecord uses. The same definitions are then added, in field order, to the filter table that
  // Table() exposes.
  TTestTable() {
    defs_ = {MakeField(1, "Record Number", ftAutoInc), MakeField(2, "Employee ID", ftString, 25),
             MakeField(3, "Start Time", ftString, 10), MakeField(4, "Stop Time", ftString, 10),
             MakeField(5, "Elapsed", ftTime),          MakeField(6, "Count", ftInteger),
             MakeField(7, "Amount", ftFloat),          MakeField(8, "Day", ftDate),
             MakeField(9, "Stamp", ftDateTime),        MakeField(10, "Flag", ftBoolean),
             MakeField(11, "Big", ftLargeint),         MakeField(12, "Notes", ftMemo)};
    recordSize_ = AssignFieldOffsets(defs_, "TimeTrx");
    table_.TableName = "TimeTrx";
    for (const auto& d : defs_) table_.AddField(d);
  }

  const TFilterTable& Table() const { return table_; }
  // Starts from an all-zero buffer of the laid-out record size, then stores `id` as a 32-bit
  // integer in bytes 5 to 8. Every other field stays zero until a Put method writes it.
  std::vector<std::uint8_t> NewRecord(std::int32_t id = 1) const {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(recordSize_), 0);
    StoreI32(record.data() + 5, id);
    return record;
  }
  // Copies at most d.Size bytes into a zero-filled buffer one byte longer, so the value always
  // ends in a zero byte. For example, 30 characters put into field 2 (size 25) keep only their
  // first 25. A field number outside 1 to 12 indexes past defs_.
  void PutText(std::vector<std::uint8_t>& record, int fieldNo, const std::string& text) const {
    const TFieldDefinition& d = defs_[fieldNo - 1];
    std::vector<std::uint8_t> value(d.Size + 1u, 0);
    std::memcpy(value.data(), text.data(), std::min(text.size(), value.size() - 1));
    InternalPutField(d, record.data(), value.data());
  }
  // Like the other numeric Put methods, encodes the value into a small buffer with the engine's
  // byte helpers. InternalPutField then stores it in the record as the field's definition
  // requires.
  void PutInt32(std::vector<std::uint8_t>& record, int fieldNo, std::int32_t v) const {
    std::uint8_t value[4];
    StoreI32(value, v);
    InternalPutField(defs_[fieldNo - 1], record.data(), value);
  }
  void PutInt64(std::vector<std::uint8_t>& record, int fieldNo, std::int64_t v) const {
    std::uint8_t value[8];
    StoreI64(value, v);
    InternalPutField(defs_[fieldNo - 1], record.data(), value);
  }
  void PutDouble(std::vector<std::uint8_t>& record, int fieldNo, double v) const {
    std::uint8_t value[8];
    StoreDouble(value, v);
    InternalPutField(defs_[fieldNo - 1], record.data(), value);
  }
  // Booleans are handed over as a 16-bit value of 1 or 0, not as a single byte.
  void PutBoolean(std::vector<std::uint8_t>& record, int fieldNo, bool v) const {
    std::uint8_t value[2];
    StoreU16(value, v ? 1 : 0);
    InternalPutField(defs_[fieldNo - 1], record.data(), value);
  }

 private:
  // These definitions are kept after the constructor because every Put call looks up its field's
  // offset and size here.
  std::vector<TFieldDefinition> defs_;
  TFilterTable table_;
  // Set only by the constructor, from AssignFieldOffsets.
  int recordSize_ = 0;
};

}  // namespace horvane::engine::filter_test
