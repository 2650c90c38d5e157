// One refresh pass of the main window against the in-process chip, beside
// the same port accesses alone, so the cost of the pass itself shows as the
// difference. Needs a display (bench/run-desktop starts an Xvfb).
#include "bench_board.h"
#include "chip.h"
#include "pmtavix.h"

#include <benchmark/benchmark.h>

namespace {

void BM_UpdateReadouts(benchmark::State &state)
{
  HWND dlg = BenchMainDialog();
  LoadBenchBoard();
  Options = state.range(0) ? OPT_CELSIUS : 0;
  for (auto _ : state)
    UpdateReadouts(dlg);
}
BENCHMARK(BM_UpdateReadouts)->Arg(1)->Arg(0)->ArgName("celsius");

// The register exchanges of one Winbond pass and nothing else.
void BM_PortAccessesOfOnePass(benchmark::State &state)
{
  LoadBenchBoard();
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
