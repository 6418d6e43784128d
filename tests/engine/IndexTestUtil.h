// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Helpers shared by the index file tests: a fresh in-memory index file per
// test and descriptors and keys of a given shape.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/IndexDefinition.h"
#include "engine/storage/IndexFile.h"
#include "engine/storage/IndexIntegrity.h"
#include "engine/storage/KeyEncoding.h"

namespace horvane::engine::index_test {

inline std::string UniqueIndexFileName(const char* stem) {
  static std::atomic<int> counter{0};
  return std::string(stem) + std::to_string(++counter) + ".IDX";
}

// A descriptor with `keySize` bytes of key over field 1.
inline TIndexDefinition MakeDefinition(const std::string& name, int keySize, bool unique,
                                       TIndexCompression compression = icNone,
                                       bool descending = false) {
  TIndexDefinition definition = EmptyIndexDefinition();
  SetIndexName(definition, name);
  definition.KeySize = static_cast<std::uint16_t>(keySize);
  definition.KeyUnique = unique ? 1 : 0;
  definition.KeyCompression = compression;
  definition.KeyDescending = descending ? 1 : 0;
  definition.KeyFieldCount = 1;
  definition.KeyFields[0] = 1;
  return definition;
}

// The primary key of record ID `id`: presence byte 1, then the ID.
inline std::vector<std::uint8_t> PrimaryKey(std::int32_t id) {
  std::vector<std::uint8_t> key(5);
  key[0] = 1;
  FlipIntegerBits(id, key.data() + 1);
  return key;
}

// An index file created afresh in memory for each test and deleted after.
class IndexFileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::make_unique<TIndexFile>(UniqueIndexFileName("index"), true);
    file_->CreateFile();
  }
  void TearDown() override {
    if (file_ && file_->IsOpen()) file_->DeleteFile();
  }

  // Adds a unique primary index with 5-byte keys (record IDs).
  void AddRecordNumberIndex() { file_->AddPrimaryIndex(MakeDefinition("", 5, true)); }

  // The whole file passes the integrity check, given the table's number of
  // active records.
  void ExpectSound(std::int32_t records) {
    file_->SetActualRecordCount(records);
    const TIntegrityReport report = CheckIndexFileIntegrity(*file_);
    EXPECT_TRUE(report.Ok()) << report.ToString();
  }

  // The bytes of page `number` as the file holds them after a flush.
  std::vector<std::uint8_t> PageBytes(std::int32_t number) {
    file_->FlushPageBuffers();
    std::vector<std::uint8_t> bytes(kIndexPageSize);
    file_->ReadAt(std::int64_t{number} * kIndexPageSize, bytes.data(), kIndexPageSize);
    return bytes;
  }

  std::unique_ptr<TIndexFile> file_;
};

}  // namespace horvane::engine::index_test
