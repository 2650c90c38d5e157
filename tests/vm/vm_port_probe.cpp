// vm_port_probe [PORT]: runs inside the test guest only. Asks for the sensor
// ports through the real port I/O layer, prints the ids, capability sets and
// no_new_privs flag the process is left with after the drop, then reads the
// index port. In the guest no chip is on the bus, so the read gives 0xFF when
// the grant survived the drop; a lost grant ends the program with SIGSEGV at
// the in instruction. PORT, when given, is read next through the same layer:
// a port outside the grant, which the layer must refuse.
#include "chip.h"
#include "portio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// The guest's kernel command line carries this word; on any other machine the
// probe would touch a real board's ports, so it refuses to start.
static const char GUEST_MARK[] = "tavix.vmtest=1";

static bool InTestGuest()
{
  std::ifstream cmdline("/proc/cmdline");
  std::string word;
  while (cmdline >> word)
    if (word == GUEST_MARK)
      return true;
  return false;
}

static void PrintStatusLine(const char *key)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  std::string prefix = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0)
      std::printf("%s\n", line.c_str());
}

int main(int argc, char *argv[])
{
  if (!InTestGuest()) {
    std::fprintf(stderr, "vm_port_probe: uses the I/O ports; runs only in the test guest\n");
    return 2;
  }
  int granted = RequestPortAccess();
  uid_t r, e, s;
  getresuid(&r, &e, &s);
  gid_t gr, ge, gs;
  getresgid(&gr, &ge, &gs);
  std::printf("request %d\nuid %u %u %u\ngid %u %u %u\n", granted, r, e, s, gr, ge, gs);
  PrintStatusLine("CapInh");
  PrintStatusLine("CapPrm");
  PrintStatusLine("CapEff");
  PrintStatusLine("CapAmb");
  PrintStatusLine("NoNewPrivs");
  std::fflush(stdout);
  unsigned value = PortIn8(LM_INDEX_PORT);
  std::printf("port %#x %#x\n", LM_INDEX_PORT, value);
  if (argc > 1) {
    std::fflush(stdout);
    unsigned short other = static_cast<unsigned short>(std::strtoul(argv[1], nullptr, 0));
    value = PortIn8(other);
    std::printf("port %#x %#x\n", other, value);
  }
  return 0;
}
