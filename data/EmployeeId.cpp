#include "data/EmployeeId.h"

#include <algorithm>

namespace horvane {

bool IsAcceptableEmployeeId(const std::string& id) {
  if (id.size() > kEmployeeIdLength) return false;
  return std::none_of(id.begin(), id.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

std::string TrimEmployeeId(const std::string& id) {
  const auto isBlank = [](char c) { return c == ' '; };
  const auto first = std::find_if_not(id.begin(), id.end(), isBlank);
  const auto last = std::find_if_not(id.rbegin(), id.rend(), isBlank).base();
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace horvane
