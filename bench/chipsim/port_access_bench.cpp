// What one port access costs a program under chipsim: each in/out traps
// into the kernel, stops the program, and wakes the runner, which decodes,
// answers and resumes it. A plain system call is measured beside it for
// scale.
#include "chipsim_guard.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <sys/io.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void BM_PortIn(benchmark::State &state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(In(0x296));
}
BENCHMARK(BM_PortIn);

void BM_PortOut(benchmark::State &state)
{
  for (auto _ : state)
    Out(0x295, 0x27);
}
BENCHMARK(BM_PortOut);

// ReadReg: index write, data read.
void BM_RegisterRead(benchmark::State &state)
{
  for (auto _ : state) {
    Out(0x295, 0x27);
    benchmark::DoNotOptimize(In(0x296));
  }
}
BENCHMARK(BM_RegisterRead);

void BM_PlainSystemCall(benchmark::State &state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(syscall(SYS_getppid));
}
BENCHMARK(BM_PlainSystemCall);

} // namespace

int main(int argc, char **argv)
{
  RequireChipsim("port_access_bench");
  ioperm(0x290, 7, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
