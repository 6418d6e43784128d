// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Definition lists of the table component: what CreateTable builds a table
// from (FieldDefs, IndexDefs) and what RestructureTable turns a table into
// (RestructureFieldDefs, RestructureIndexDefs). Plain data; the encoding
// into the engine's field and index descriptors happens at creation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/public/FieldTypes.h"
#include "engine/public/IndexTypes.h"

namespace horvane::engine {

// Index options, combined as a bit set.
enum TIndexOption : unsigned {
  ixPrimary = 1u << 0,
  ixUnique = 1u << 1,
  ixDescending = 1u << 2,
  ixCaseInsensitive = 1u << 3,
};
using TIndexOptions = unsigned;

struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  bool Required = false;
};

class TFieldDefs {
 public:
  // Set Required on the definition returned when the field must be filled.
  TFieldDef& Add(const std::string& name, TFieldType dataType, int size = 0);
  void Clear() { items_.clear(); }
  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TFieldDef& operator[](std::size_t i) { return items_[i]; }
  const TFieldDef& operator[](std::size_t i) const { return items_[i]; }
  // By name ignoring case; null when absent.
  const TFieldDef* Find(const std::string& name) const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TFieldDef> items_;
};

// An index as the dataset layer sees it: a name (empty for the primary
// index), its field names joined by ";", and its options.
struct TIndexDef {
  std::string Name;
  std::string Fields;
  TIndexOptions Options = 0;
};

class TIndexDefs {
 public:
  TIndexDef& Add(const std::string& name, const std::string& fields, TIndexOptions options = 0);
  void Clear() { items_.clear(); }
  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TIndexDef& operator[](std::size_t i) { return items_[i]; }
  const TIndexDef& operator[](std::size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TIndexDef> items_;
};

struct TRestructureFieldDef {
  int FieldNo = 0;
  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  bool Required = false;
  // Initialised here so that a definition can name only what it sets.
  std::string DefaultValue = {};
  std::string MinValue = {};
  std::string MaxValue = {};
  std::string Description = {};
  TFieldCharCase CharCase = fcNoChange;
};

class TRestructureFieldDefs {
 public:
  TRestructureFieldDef& Add(TRestructureFieldDef definition);
  void Clear() { items_.clear(); }
  std::size_t Count() const { return items_.size(); }
  TRestructureFieldDef& operator[](std::size_t i) { return items_[i]; }
  const TRestructureFieldDef& operator[](std::size_t i) const { return items_[i]; }
  // By name ignoring case; null when absent.
  const TRestructureFieldDef* Find(const std::string& name) const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TRestructureFieldDef> items_;
};

struct TRestructureIndexDef {
  std::string Name;
  std::string Fields;
  TIndexOptions Options = 0;
  TIndexCompression Compression = icNone;
};

class TRestructureIndexDefs {
 public:
  TRestructureIndexDef& Add(TRestructureIndexDef definition);
  void Clear() { items_.clear(); }
  std::size_t Count() const { return items_.size(); }
  TRestructureIndexDef& operator[](std::size_t i) { return items_[i]; }
  const TRestructureIndexDef& operator[](std::size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TRestructureIndexDef> items_;
};

// The header settings RestructureTable gives the table; what a caller
// leaves alone keeps the value a new table gets.
struct TRestructureOptions {
  std::uint16_t LanguageID = 0;
  std::uint16_t SortID = 0;
  std::uint16_t UserMajorVersion = 1;
  std::uint16_t UserMinorVersion = 0;
  bool Encrypted = false;
  std::string Password = {};
  std::string Description = {};
  int BlobBlockSize = 512;
  // The new last record ID; -1 keeps the table's.
  std::int32_t LastAutoIncValue = -1;
  // A disk table copied into the new structure is deleted rather than kept
  // under a backup name. Memory tables keep no backup.
  bool SuppressBackups = true;
};

}  // namespace horvane::engine
