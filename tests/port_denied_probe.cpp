// Runs the presence test on the real port I/O layer and reports what it saw.
// The test starts it without any right to the ports, so no port is touched.
#include "chip.h"
#include "portio.h"

#include <cstdio>

int main()
{
  int granted = RequestPortAccess();
  unsigned index = PortIn8(LM_INDEX_PORT);
  unsigned data = PortIn8(LM_DATA_PORT);
  bool present = ProbeChip();
  std::printf("request %d index %#x data %#x present %d\n", granted, index, data, present ? 1 : 0);
  return 0;
}
