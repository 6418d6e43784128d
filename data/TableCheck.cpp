#include "data/TableCheck.h"

#include "engine/storage/IndexIntegrity.h"

namespace horvane {

std::vector<std::string> CheckTableIntegrity(engine::TEngineTable& table) {
  std::vector<std::string> problems;
  const auto take = [&problems](const engine::TIntegrityReport& report) {
    for (const engine::TIntegrityProblem& problem : report.Problems) {
      problems.push_back(problem.ToString());
    }
  };
  // The table's own check covers its blobs as well.
  take(table.Cursor().CheckTableIntegrity());
  return problems;
}

}  // namespace horvane
