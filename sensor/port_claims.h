// The kernel's own driver on the chip's ports.
//
// When a kernel driver for this chip is loaded it has claimed the ports
// (a line such as "0290-0297 : w83781d" in /proc/ioports) and reads the
// chip on its own schedule; nothing of ours can lock it out, so its index
// writes and ours can mix. The programs say so once and go on.
#pragma once

#define PORT_CLAIMS_FILE "/proc/ioports"

// Opens the kernel's table of claimed port ranges: -1 when it cannot be
// read. Open it while still privileged: the kernel shows the ranges only to
// a reader that had CAP_SYS_ADMIN when it opened the table (everyone else
// sees zeros, and then nothing is found).
int OpenPortClaims(const char *path);

// Reads the table and closes it. True when the innermost range that covers
// both chip ports (0x295 and 0x296) belongs to a driver, not to a bus window
// or a Plug and Play reservation; then driver holds its name and first/last
// the range.
bool FindPortDriver(int fd, char *driver, int size, unsigned *first, unsigned *last);

// FindPortDriver, and when it finds a driver one line on stderr naming it
// and the way out. Nothing when the table cannot be read.
void WarnPortDriver(int fd);
