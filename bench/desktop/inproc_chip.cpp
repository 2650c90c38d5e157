// Loads the chip model of pmtavix_inproc before main: the chipsim scenario
// named by TAVIX_SCENARIO, else the model's power-on W83782D. pmtavix_inproc
// is pmtavix itself with its port functions answered in the process, so the
// benchmark sees what the program pays without chipsim's stop for every port
// access, which a real board does not have either.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emulated_ports.h"
#include "scenario.h"

namespace {

bool LoadChip()
{
  chipmodel::ChipModel &chip = EmulatedChip();
  if (const char *path = std::getenv("TAVIX_SCENARIO")) {
    chipsim::Scenario scenario;
    std::string error;
    if (!chipsim::LoadScenario(path, scenario, error)) {
      std::fprintf(stderr, "pmtavix_inproc: %s\n", error.c_str());
      std::exit(2);
    }
    chipsim::ApplyScenario(scenario, scenario.chip.value_or(chipmodel::ChipType::W83782d), chip);
  }
  chip.setRecording(false);  // a long run would keep every access
  return true;
}

[[maybe_unused]] const bool chipLoaded = LoadChip();

}  // namespace
