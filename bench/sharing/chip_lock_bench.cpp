// What the chip lock costs: taking and releasing it once, uncontended, and
// a refresh pass of the main window with it (RefreshReadouts) beside the
// same pass without it (UpdateReadouts), against the in-process chip. Needs
// a display (bench/run-sharing starts an Xvfb) and a lock folder of its own
// (TAVIX_LOCK_DIR, set by bench/run-sharing).
#include "bench_board.h"
#include "chip.h"
#include "chip_lock.h"
#include "pmtavix.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TakeAndReleaseLock(benchmark::State &state)
{
  OpenChipLock();
  for (auto _ : state) {
    if (LockChip(0) != CHIP_LOCKED) {
      state.SkipWithError("the lock is held or missing");
      break;
    }
    UnlockChip();
  }
}
BENCHMARK(BM_TakeAndReleaseLock);

void BM_RefreshPass(benchmark::State &state)
{
  HWND dlg = BenchMainDialog();
  LoadBenchBoard();
  OpenChipLock();
  bool locked = state.range(0) != 0;
  for (auto _ : state) {
    if (locked)
      RefreshReadouts(dlg);
    else
      UpdateReadouts(dlg);
  }
}
BENCHMARK(BM_RefreshPass)->Arg(0)->Arg(1)->ArgName("locked");

} // namespace

BENCHMARK_MAIN();
