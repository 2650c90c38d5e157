/*
 * Moves single bytes to and from the port file with positioned reads and writes, checking the
 * caller's range before each.
 */
#include "devport.h"

#include <fcntl.h>
#include <unistd.h>

int DevPortOpen(const char *path)
{
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0 || fd > STDERR_FILENO)
    return fd;
  // The duplicate gets the lowest free descriptor from 3 up; if that fails, -1 is returned and the
  // low one is still closed.
  int high = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return high;
}

// True when `port` lies in the range, both ends included.
static bool DevPortAllowed(const DevPortRange &range, unsigned short port)
{
  // A negative fd refuses every port, so a failed open needs no separate check.
  return range.fd >= 0 && port >= range.first && port <= range.last;
}

bool DevPortRead(const DevPortRange &range, unsigned short port, unsigned char &value)
{
  value = 0xFF;
  if (!DevPortAllowed(range, port))
    return false;
  unsigned char byte = 0xFF;
  if (pread(range.fd, &byte, 1, port) != 1)
    return false;
  value = byte;
  return true;
}

bool DevPortWrite(const DevPortRange &range, unsigned short port, unsigned char value)
{
  if (!DevPortAllowed(range, port))
    return false;
  return pwrite(range.fd, &value, 1, port) == 1;
}
