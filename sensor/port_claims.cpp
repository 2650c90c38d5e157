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

static const char *SkipBlanks(const char *p)
{
  while (*p == ' ' || *p == '\t')
    p++;
  return p;
}

// Hexadecimal digits at p, into value (saturated, so that an absurd number
// stays absurd); the first character after them, or nullptr when there are
// none.
static const char *ReadHex(const char *p, unsigned *value)
{
  const char *start = p;
  unsigned v = 0;
  for (;; p++) {
    unsigned digit;
    if (*p >= '0' && *p <= '9')
      digit = (unsigned)(*p - '0');
    else if ((*p | 0x20) >= 'a' && (*p | 0x20) <= 'f')
      digit = (unsigned)((*p | 0x20) - 'a' + 10);
    else
      break;
    v = v > 0x0FFFFFFFu ? 0xFFFFFFFFu : v * 16 + digit;
  }
  *value = v;
  return p == start ? nullptr : p;
}

// The line's claim, when it is one over both chip ports: the last such line
// wins, and on one level of the table the ranges do not overlap, so that is
// the innermost claim. Parsed by hand rather than with sscanf, whose code
// would be paged in at every start for these few lines.
static void TakeClaim(const char *line, char *claimant, int size, unsigned *start, unsigned *end)
{
  unsigned from, to;
  const char *p = ReadHex(SkipBlanks(line), &from);
  if (!p || *p != '-')
    return;
  p = ReadHex(p + 1, &to);
  if (!p)
    return;
  p = SkipBlanks(p);
  if (*p != ':')
    return;
  p = SkipBlanks(p + 1);
  if (from > LM_INDEX_PORT || to < LM_DATA_PORT)
    return;
  snprintf(claimant, size, "%s", p);
  *start = from;
  *end = to;
}

bool FindPortDriver(int fd, char *driver, int size, unsigned *first, unsigned *last)
{
  if (fd < 0)
    return false;
  // Lines are "START-END : NAME", hexadecimal, indented two spaces for each
  // level of nesting, parents before children. Read with read(2) into a
  // buffer of our own, not through stdio: this table is all that tavix would
  // read through a FILE, whose buffer alone would set up the heap at every
  // start.
  char buffer[4096];
  char claimant[256] = "";
  unsigned start = 0, end = 0;
  size_t have = 0;
  bool tail = false;  // in the rest of a line longer than the buffer
  for (;;) {
    ssize_t got = read(fd, buffer + have, sizeof buffer - 1 - have);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    have += (size_t)got;
    char *line = buffer;
    char *newline;
    while ((newline = (char *)memchr(line, '\n', (size_t)(buffer + have - line))) != nullptr) {
      *newline = '\0';
      if (!tail)
        TakeClaim(line, claimant, sizeof claimant, &start, &end);
      tail = false;
      line = newline + 1;
    }
    have = (size_t)(buffer + have - line);
    memmove(buffer, line, have);
    if (have == sizeof buffer - 1) {  // no line end in a whole buffer
      tail = true;
      have = 0;
    }
  }
  if (have > 0 && !tail) {  // a last line without its line end
    buffer[have] = '\0';
    TakeClaim(buffer, claimant, sizeof claimant, &start, &end);
  }
  close(fd);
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
