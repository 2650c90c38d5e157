// tavix --json and --prometheus: one reading pass, written for programs.
#pragma once

#include "options.h"

// Runs the pass and writes it in the chosen format. The port access must
// have been requested; accessGranted is its outcome. Returns the exit
// status: 0, or EXIT_NO_CHIP when no chip answered (the output is written
// all the same) or the output could not be written.
int MachineReport(const TavixOptions *options, bool accessGranted);
