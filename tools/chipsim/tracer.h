// The ptrace side of chipsim: starts the program and answers its port
// instructions.
#pragma once

#include "chip_model.h"

#include <optional>
#include <string>
#include <vector>

namespace chipsim {

struct RunOptions {
  std::optional<chipmodel::ChipType> chip;  // overrides the scenario's chip line
  std::string scenarioPath;                 // empty: power-on registers
  std::string tracePath;                    // empty: no trace
  std::vector<char *> program;              // PROGRAM ARG...
};

// Runs the program to its end and returns the exit status described in
// main.cpp.
int Run(const RunOptions &options);

} // namespace chipsim
