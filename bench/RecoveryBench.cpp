// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/RecoveryBench.h"

#include <memory>
#include <stdexcept>

#include "bench/Benchmarks.h"
#include "bench/FileBytes.h"
#include "bench/Workload.h"
#include "data/CardEntry.h"
#include "data/DM.h"
#include "data/DocumentFile.h"
#include "recovery/RecoveryKeeper.h"

namespace horvane::bench {
namespace {

// One filled time table, kept between the two sides of one size.
class RecoveryTable {
 public:
  static RecoveryTable& Of(std::size_t lines) {
    static std::unique_ptr<RecoveryTable> table;
    if (!table || table->lines_ != lines) {
      table.reset();
      table = std::make_unique<RecoveryTable>(lines);
    }
    instance_ = &table;
    return *table;
  }
  static void Drop() {
    if (instance_ != nullptr) instance_->reset();
  }

  explicit RecoveryTable(std::size_t lines) : lines_(lines) {
    clock24_.Clock24 = true;
    dm_.CurrentEmployee = [] { return std::string(); };
    dm_.OpenTimeTables();
    for (const TimeLine& line : Workload(lines)) {
      PostTimeLine(dm_, state_, std::string(line.Start()), std::string(line.Stop()), clock24_,
                   false);
    }
    for (const char* id : {"ANN", "BOB", "CARD"}) state_.AddEmployee(id);
  }
  ~RecoveryTable() { dm_.CloseTimeTables(); }

  void PostOne() { PostTimeLine(dm_, state_, "08:00", "16:30", clock24_, false); }
  TDocumentContext Context() { return {dm_, state_, settings_, inForce_}; }

 private:
  static inline std::unique_ptr<RecoveryTable>* instance_ = nullptr;
  std::size_t lines_;
  TDM dm_;
  TDocumentState state_;
  TMemorySettingsLines settings_{{"[Settings]", "Clock24=1"}};
  TCurrentSettings inForce_;
  TimeSettings clock24_;
};

// The thread's time for one post, averaged over a run of posts.
double PostSeconds(RecoveryTable& table, int posts) {
  const double begin = ThreadCpuSeconds();
  for (int i = 0; i < posts; ++i) table.PostOne();
  return (ThreadCpuSeconds() - begin) / posts;
}

}  // namespace

bool RecoveryAvailable() {
  return true;
}

void MeasureRecovery(benchmark::State& state, const std::string& side, std::size_t lines) {
  RecoveryTable& table = RecoveryTable::Of(lines);
  if (side == kPostAlone) {
    // One clock reading for the whole run: a reading costs about what a
    // post does.
    const double begin = ThreadCpuSeconds();
    for (auto _ : state) table.PostOne();
    state.counters[kWindowThreadCounter] =
        (ThreadCpuSeconds() - begin) / static_cast<double>(state.iterations());
    return;
  }
  if (side != kHeld) throw std::invalid_argument("no recovery side " + side);

  // Posts without a recovery document, in this run and on this table: what
  // the posts under a snapshot are compared with.
  const double alone = PostSeconds(table, 2000);
  TDocumentContext context = table.Context();
  recovery::TRecoveryKeeper keeper(context, ScratchFolder() + "/recovery/");
  // The first write after the lines were keyed in settles everything they
  // left in the caches; the changes measured are those after it.
  table.PostOne();
  keeper.WriteNow();
  double held = 0, snapshot = 0, post = 0;
  for (auto _ : state) {
    state.PauseTiming();
    keeper.Wait();  // the last write ends, so that this change starts a new one
    state.ResumeTiming();
    const double begin = ThreadCpuSeconds();
    keeper.Tick();
    const double frozen = ThreadCpuSeconds();
    table.PostOne();
    const double posted = ThreadCpuSeconds();
    snapshot += frozen - begin;
    post += posted - frozen;
    held += (frozen - begin) + (posted - frozen - alone);
  }
  // For comparison: a post with no snapshot right after a write, when the
  // write has pushed the table out of the processor's caches.
  double afterWrite = 0;
  constexpr int kColdPosts = 3;
  for (int i = 0; i < kColdPosts; ++i) {
    keeper.Wait();
    const double begin = ThreadCpuSeconds();
    table.PostOne();
    afterWrite += ThreadCpuSeconds() - begin;
    keeper.Tick();
  }
  keeper.Wait();
  const double changes = static_cast<double>(state.iterations());
  state.counters[kWindowThreadCounter] = std::max(held / changes, 1e-9);
  state.counters["snapshot_us"] = snapshot / changes * 1e6;
  state.counters["post_under_snapshot_us"] = post / changes * 1e6;
  state.counters["post_alone_us"] = alone * 1e6;
  state.counters["post_after_write_us"] = afterWrite / kColdPosts * 1e6;
  if (keeper.Writer().LastOutcome() != std::optional<bool>(true)) {
    state.SkipWithError("the recovery document was not written");
  }
  keeper.EndNormally();
}

void EndRecoveryBenchmarks() {
  RecoveryTable::Drop();
}

}  // namespace horvane::bench
