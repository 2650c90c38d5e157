// What the chip lock costs: taking and releasing it once, uncontended, and
// a refresh pass of the main window with it (RefreshReadouts) beside the
// same pass without it (UpdateReadouts), against the in-process chip. Needs
// a display (bench/run-sharing starts an Xvfb) and a lock folder of its own
// (TAVIX_LOCK_DIR, set by bench/run-sharing).
#include "chip.h"
#include "chip_lock.h"
#include "emulated_ports.h"
#include "pmtavix.h"

#include <benchmark/benchmark.h>

namespace {

HWND MainDialog()
{
  static HWND dlg = NULLHANDLE;
  if (dlg == NULLHANDLE) {
    AnchorBlock = WinInitialize(0);
    WinCreateMsgQueue(AnchorBlock, 0);
    dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, IDD_MAIN, NULL);
  }
  return dlg;
}

void Board()
{
  chipmodel::ChipModel &chip = EmulatedChip();
  chip.reset(chipmodel::ChipType::W83782d);
  chip.setRecording(false);
  chip.setReg(0, 0x47, 0x50);
  chip.setReg(0, 0x28, 150);
  chip.setReg(0, 0x29, 135);
  chip.setReg(0, 0x2A, 100);
  chip.setReg(0, 0x27, 40);
  chip.setReg(1, 0x50, 35);
  chip.setReg(2, 0x50, 38);
  chip.setReg(0, 0x23, 188);
}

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
  HWND dlg = MainDialog();
  Board();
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
