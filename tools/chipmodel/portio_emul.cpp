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

int PortAccessRequest(unsigned short first, unsigned short last)
{
  EmulatedPortRequests().emplace_back(first, last);
  return 0;
}

// Nothing to give up in front of the emulated chip.
void PortAccessDecline() {}

// The emulated chip grants every request.
const char *PortAccessRefusal() { return nullptr; }

unsigned PortIn8(unsigned short port) { return EmulatedChip().in(port); }

void PortOut8(unsigned short port, unsigned char value) { EmulatedChip().out(port, value); }
