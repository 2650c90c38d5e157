// Asks for the sensor ports through the real port I/O layer, then prints the
// user ids, capability sets and no_new_privs flag the process is left with.
// It touches no port.
#include "chip.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

static void PrintStatusLine(const char *key)
{
  FILE *status = std::fopen("/proc/self/status", "r");
  if (!status)
    return;
  char line[256];
  size_t length = std::strlen(key);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, key, length) == 0 && line[length] == ':')
      std::fputs(line, stdout);
  std::fclose(status);
}

int main()
{
  RequestPortAccess();
  uid_t r, e, s;
  getresuid(&r, &e, &s);
  gid_t gr, ge, gs;
  getresgid(&gr, &ge, &gs);
  std::printf("uid %u %u %u\ngid %u %u %u\n", r, e, s, gr, ge, gs);
  PrintStatusLine("CapInh");
  PrintStatusLine("CapPrm");
  PrintStatusLine("CapEff");
  PrintStatusLine("CapAmb");
  PrintStatusLine("NoNewPrivs");
  return 0;
}
