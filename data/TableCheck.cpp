#include "data/TableCheck.h"

#include "engine/BlobIntegrity.h"
#include "engine/IndexIntegrity.h"

namespace horvane {

std::vector<std::string> CheckTableIntegrity(engine::TEngineTable& table) {
  std::vector<std::string> problems;
  const auto take = [&problems](const engine::TIntegrityReport& report) {
    for (const engine::TIntegrityProblem& problem : report.Problems) {
      problems.push_back(problem.ToString());
    }
  };
  take(table.Cursor().CheckTableIntegrity());
  take(engine::CheckTableBlobIntegrity(table.Cursor()));
  return problems;
}

}  // namespace horvane
