#include "output_file.h"

#include "replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

static bool Fail(const char *path, int reason)
{
  fprintf(stderr, "%s: cannot write %s: %s\n", program_invocation_short_name, path, strerror(reason));
  return false;
}

static bool WriteStdout(const char *data, size_t length)
{
  if (fwrite(data, 1, length, stdout) == length && fflush(stdout) == 0)
    return true;
  // A reader that went away (tavix --json | head) needs no message, as for
  // the report; the output did not arrive all the same.
  if (errno != EPIPE)
    return Fail("standard output", errno);
  return false;
}

bool WriteOutput(const char *path, const char *data, size_t length)
{
  if (!path)
    return WriteStdout(data, length);

  // The new file is hidden and its name ends in random letters, so a
  // collector that reads *.prom never picks it up half-written.
  const char *slash = strrchr(path, '/');
  size_t folderLength = slash ? (size_t)(slash - path) + 1 : 0;
  const char *base = path + folderLength;
  size_t size = strlen(path) + 16;
  char *temp = (char *)malloc(size);
  if (!temp)
    return Fail(path, ENOMEM);
  snprintf(temp, size, "%.*s.%s.XXXXXX", (int)folderLength, path, base);

  mode_t mask = umask(0);
  umask(mask);
  bool ok = ReplaceFile(path, temp, data, length, 0666 & ~mask);
  int reason = errno;
  free(temp);
  if (!ok)
    return Fail(path, reason);
  return true;
}
