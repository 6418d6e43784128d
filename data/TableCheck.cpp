#include "data/TableCheck.h"

namespace horvane {

std::vector<std::string> CheckTableIntegrity(engine::TEngineTable& table) {
  // The table's own check covers its blobs as well.
  return table.CheckIntegrity();
}

}  // namespace horvane
