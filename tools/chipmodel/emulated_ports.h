// The port I/O functions of platform/portio.h answered by an in-process chip
// model, for tests that run the sensor code without hardware.
#pragma once

#include "chip_model.h"

#include <utility>
#include <vector>

// The chip the emulated ports talk to; tests configure and inspect it.
chipmodel::ChipModel &EmulatedChip();

// Every PortAccessRequest(first, last) made so far, in order.
std::vector<std::pair<unsigned, unsigned>> &EmulatedPortRequests();
