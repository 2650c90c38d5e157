// One refresh pass of the main window against the in-process chip, beside
// the same port accesses alone, so the cost of the pass itself shows as the
// difference. Needs a display (bench/run-desktop starts an Xvfb).
#include "chip.h"
#include "emulated_ports.h"
#include "pmtavix.h"
#include "tavix_resources.h"

#include <benchmark/benchmark.h>

namespace {

HWND MainDialog()
{
  static HWND dlg = NULLHANDLE;
  if (dlg == NULLHANDLE) {
    PmRegisterResources(TavixResources());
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

void BM_UpdateReadouts(benchmark::State &state)
{
  HWND dlg = MainDialog();
  Board();
  Options = state.range(0) ? OPT_CELSIUS : 0;
  for (auto _ : state)
    UpdateReadouts(dlg);
}
BENCHMARK(BM_UpdateReadouts)->Arg(1)->Arg(0)->ArgName("celsius");

// The register exchanges of one Winbond pass and nothing else.
void BM_PortAccessesOfOnePass(benchmark::State &state)
{
  Board();
  for (auto _ : state) {
    unsigned sum = ReadReg(0x47) + ReadReg(0x28) + ReadReg(0x47) + ReadReg(0x29) + ReadReg(0x4B) + ReadReg(0x2A);
    if (IdentifyWinbond()) {
      sum += ReadChipId();
      BankedTemp temps[BANKED_TEMP_COUNT];
      ReadBankedTemps(temps);
      sum += temps[0].raw + temps[1].raw;
    }
    sum += ReadReg(0x27);
    for (unsigned char reg : {0x20, 0x22, 0x23, 0x24, 0x25, 0x26})
      sum += ReadReg(reg);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PortAccessesOfOnePass);

} // namespace

BENCHMARK_MAIN();
