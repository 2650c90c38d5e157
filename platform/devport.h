// Port access through /dev/port, whose file offset is the port number.
//
// An open /dev/port reaches every one of the 65536 ports, while the program
// only ever asked for a handful. Each access therefore goes through these
// two functions, which refuse any port outside the range that was asked for.
#pragma once

struct DevPortRange {
  int fd;
  unsigned short first;
  unsigned short last;
};

// Opens the port file for reading and writing, on a descriptor above the
// standard ones: a program started with standard output or error closed
// would otherwise get /dev/port as descriptor 1 or 2, and every line it
// prints would go to the ports from 0x00 up. -1 when it cannot be opened.
int DevPortOpen(const char *path);

// One byte at the port's offset. A port outside the range, or a failing
// transfer, reads as 0xFF (an empty ISA bus) and returns false; a refused
// write is dropped and returns false.
bool DevPortRead(const DevPortRange &range, unsigned short port, unsigned char &value);
bool DevPortWrite(const DevPortRange &range, unsigned short port, unsigned char value);
