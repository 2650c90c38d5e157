#include "replace_file.h"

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

// The folder's own sync makes the rename durable. The new file is in place
// either way, so a folder that cannot be synced is no failure.
static void SyncFolder(const char *path)
{
  const char *slash = strrchr(path, '/');
  char *folder = slash ? strndup(path, slash == path ? 1 : (size_t)(slash - path)) : nullptr;
  int fd = open(folder ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  free(folder);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

bool ReplaceFile(const char *path, char *temp, const char *data, size_t length, mode_t mode)
{
  int fd = mkostemp(temp, O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, data, length) && fsync(fd) == 0;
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
    errno = reason;
    return false;
  }
  SyncFolder(path);
  return true;
}
