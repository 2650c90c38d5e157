#include "devport.h"

#include <unistd.h>

bool DevPortAllowed(const DevPortRange &range, unsigned short port)
{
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
