/*
 * Keeps the lists of field and index definitions, both for creating a table and for restructuring
 * one. Each Add appends a new item and returns a reference to the stored copy so the caller can
 * adjust it further. Each Find walks its list from the start and compares names without regard to
 * case. Add never checks for an existing name, so duplicates are stored and Find returns the one
 * added first.
 */
#include "engine/EngineTableDefs.h"

#include "engine/Collation.h"

namespace horvane::engine {

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType dataType, int size, bool required) {
  items_.push_back(TFieldDef{name, dataType, size, required});
  return items_.back();
}

const TFieldDef* TFieldDefs::Find(const std::string& name) const {
  for (const auto& item : items_) {
    // A match needs equal lengths and equal bytes after the Windows-1252 upper-case table, so
    // "employee" finds "Employee" but "Employee " does not.
    if (SameNameIgnoringCase(item.Name, name)) return &item;
  }
  // Also the answer for an empty list.
  return nullptr;
}

TIndexDef& TIndexDefs::Add(const std::string& name, const std::string& fields,
                           TIndexOptions options) {
  items_.push_back(TIndexDef{name, fields, options});
  return items_.back();
}

TRestructureFieldDef& TRestructureFieldDefs::Add(
    const std::string& name, TFieldType dataType, int size, bool required,
    const std::string& defaultValue, const std::string& minValue, const std::string& maxValue,
    const std::string& description, TFieldCharCase charCase, int fieldNo) {
  TRestructureFieldDef item;
  // fieldNo is stored as given; nothing here checks it against the items already in the list.
  item.FieldNo = fieldNo;
  item.Name = name;
  item.DataType = dataType;
  item.Size = size;
  item.Required = required;
  item.DefaultValue = defaultValue;
  item.MinValue = minValue;
  item.MaxValue = maxValue;
  item.Description = description;
  item.CharCase = charCase;
  items_.push_back(std::move(item));
  return items_.back();
}

const TRestructureFieldDef* TRestructureFieldDefs::Find(const std::string& name) const {
  for (const auto& item : items_) {
    if (SameNameIgnoringCase(item.Name, name)) return &item;
  }
  // Same case-insensitive match as TFieldDefs::Find, first hit wins.
  return nullptr;
}

TRestructureIndexDef& TRestructureIndexDefs::Add(const std::string& name, const std::string& fields,
                                                 TIndexOptions options,
                                                 TIndexCompression compression) {
  items_.push_back(TRestructureIndexDef{name, fields, options, compression});
  return items_.back();
}

}  // namespace horvane::engine
