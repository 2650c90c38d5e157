// libFuzzer target for the scenario parser (built when the compiler is
// clang): the same properties as the seeded test in scenario_fuzz_test.cpp.
#include "scenario_properties.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  std::string problem = chipsim::CheckScenarioText(std::string(reinterpret_cast<const char *>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "scenario property broken: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
