// The port I/O functions of platform/portio.h answered by an in-process chip
// model, for tests that run the sensor code without hardware.
#pragma once

#include "chip_model.h"

#include <string>
#include <utility>
#include <vector>

// The chip the emulated ports talk to; tests configure and inspect it.
chipmodel::ChipModel &EmulatedChip();

// Every PortAccessRequest(first, last) made so far, in order.
std::vector<std::pair<unsigned, unsigned>> &EmulatedPortRequests();

// How the next PortAccessRequest is answered: granted (error 0, as by
// default) or refused with that errno, by the kernel or for want of
// privilege, and the text PortAccessRefusal gives. While refused, the ports
// read as an empty bus and writes are lost.
struct EmulatedRefusal {
  int error = 0;
  bool kernel = false;
  std::string text;
};
EmulatedRefusal &EmulatedPortRefusal();
