#include "port_claims.h"

#include "chip.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int OpenPortClaims(const char *path)
{
  return open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Claims that say where the chip may be, not that anybody reads it: the
// windows of a PCI bus, and the motherboard resources reserved by the Plug
// and Play system driver (a chip driver nests its own claim inside).
static bool IsReservation(const char *name)
{
  return strncmp(name, "PCI Bus", 7) == 0 || strncmp(name, "pnp ", 4) == 0;
}

bool FindPortDriver(int fd, char *driver, int size, unsigned *first, unsigned *last)
{
  if (fd < 0)
    return false;
  FILE *table = fdopen(fd, "r");
  if (!table) {
    close(fd);
    return false;
  }
  // Lines are "START-END : NAME", hexadecimal, indented two spaces for each
  // level of nesting, parents before children. Ranges on one level do not
  // overlap, so the last line that covers both ports is the innermost claim.
  char line[256];
  char claimant[sizeof line] = "";
  unsigned start = 0, end = 0;
  bool whole = true;
  while (fgets(line, sizeof line, table)) {
    bool startsLine = whole;
    whole = strchr(line, '\n') != nullptr;
    if (!startsLine)
      continue;  // the rest of a line longer than the buffer
    unsigned from, to;
    int name = 0;
    if (sscanf(line, " %x-%x : %n", &from, &to, &name) != 2 || name == 0)
      continue;
    if (from > LM_INDEX_PORT || to < LM_DATA_PORT)
      continue;
    snprintf(claimant, sizeof claimant, "%s", line + name);
    claimant[strcspn(claimant, "\n")] = '\0';
    start = from;
    end = to;
  }
  fclose(table);
  if (claimant[0] == '\0' || IsReservation(claimant))
    return false;
  snprintf(driver, size, "%s", claimant);
  *first = start;
  *last = end;
  return true;
}

void WarnPortDriver(int fd)
{
  char driver[128];
  unsigned first, last;
  if (!FindPortDriver(fd, driver, sizeof driver, &first, &last))
    return;
  fprintf(stderr,
          "%s: the kernel's driver %s has claimed ports %04x-%04x and reads the chip too, so readings "
          "can mix; read it through the kernel's interface (the sensors command) or unload that module\n",
          program_invocation_short_name, driver, first, last);
}
