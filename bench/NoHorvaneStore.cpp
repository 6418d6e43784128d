// Builds without the engine's table layer measure SQLite alone.
#include "bench/TimeLineStore.h"

namespace horvane::bench {

bool HorvaneAvailable() {
  return false;
}

std::unique_ptr<TimeLineStore> MakeHorvaneStore() {
  return nullptr;
}

}  // namespace horvane::bench
