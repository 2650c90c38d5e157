#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static bool WriteAll(int fd, const char *data, size_t length)
{
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = EIO;
      return false;
    }
    data += n;
    length -= (size_t)n;
  }
  return true;
}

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

  int fd = mkostemp(temp, O_CLOEXEC);
  if (fd < 0) {
    int reason = errno;
    free(temp);
    return Fail(path, reason);
  }
  mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, data, length) && fsync(fd) == 0;
  int reason = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (ok && rename(temp, path) != 0) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    unlink(temp);
    free(temp);
    return Fail(path, reason);
  }
  free(temp);

  // Make the rename itself durable. The new file is in place either way,
  // so a folder that cannot be synced is no failure of the write.
  char *folder = strndup(path, folderLength ? folderLength : 1);
  if (folder) {
    int dir = open(folderLength ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    free(folder);
  }
  return true;
}
