// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/EngineTableDefs.h"

#include "engine/public/Collation.h"

namespace horvane::engine {

// Names are not checked for duplicates here; Find returns the first of any duplicates added.
TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType dataType, int size) {
  items_.push_back(TFieldDef{name, dataType, size});
  return items_.back();
}

// Linear search that compares names without regard to case; it returns the first match in
// insertion order, or null when none matches.
const TFieldDef* TFieldDefs::Find(const std::string& name) const {
  for (const auto& item : items_) {
    if (SameNameIgnoringCase(item.Name, name)) return &item;
  }
  return nullptr;
}

TIndexDef& TIndexDefs::Add(const std::string& name, const std::string& fields,
                           TIndexOptions options) {
  items_.push_back(TIndexDef{name, fields, options});
  return items_.back();
}

// The definition is taken by value and moved in, so a temporary passed by the caller is not copied
// again.
TRestructureFieldDef& TRestructureFieldDefs::Add(TRestructureFieldDef definition) {
  items_.push_back(std::move(definition));
  return items_.back();
}

// Same case-insensitive first-match lookup as TFieldDefs::Find, over the restructure items.
const TRestructureFieldDef* TRestructureFieldDefs::Find(const std::string& name) const {
  for (const auto& item : items_) {
    if (SameNameIgnoringCase(item.Name, name)) return &item;
  }
  return nullptr;
}

TRestructureIndexDef& TRestructureIndexDefs::Add(TRestructureIndexDef definition) {
  items_.push_back(std::move(definition));
  return items_.back();
}

}  // namespace horvane::engine
