#include "emulated_ports.h"
#include "portio.h"

chipmodel::ChipModel &EmulatedChip()
{
  static chipmodel::ChipModel chip;
  return chip;
}

std::vector<std::pair<unsigned, unsigned>> &EmulatedPortRequests()
{
  static std::vector<std::pair<unsigned, unsigned>> requests;
  return requests;
}

EmulatedRefusal &EmulatedPortRefusal()
{
  static EmulatedRefusal refusal;
  return refusal;
}

namespace {
bool refused = false;  // the last request was refused
}

int PortAccessRequest(unsigned short first, unsigned short last)
{
  EmulatedPortRequests().emplace_back(first, last);
  refused = EmulatedPortRefusal().error != 0;
  return refused ? -1 : 0;
}

// Nothing to give up in front of the emulated chip.
void PortAccessDecline() {}

const char *PortAccessRefusal() { return refused ? EmulatedPortRefusal().text.c_str() : nullptr; }

int PortAccessError(bool *kernel)
{
  if (kernel)
    *kernel = refused && EmulatedPortRefusal().kernel;
  return refused ? EmulatedPortRefusal().error : 0;
}

// A refused request leaves an empty bus, as on the hardware.
unsigned PortIn8(unsigned short port) { return refused ? 0xFF : EmulatedChip().in(port); }

void PortOut8(unsigned short port, unsigned char value)
{
  if (!refused)
    EmulatedChip().out(port, value);
}
