// Byte-wide access to ISA I/O ports.
//
// This is the program's only way to the hardware. Two implementations exist
// and one is chosen at link time: portio_hw.cpp uses the processor's in/out
// instructions (or /dev/port), and the emulated one in tools/chipmodel answers
// from an in-process chip model for the tests.
#pragma once

// Asks for access to the ports first..last inclusive and returns 0 when it
// was granted. On refusal the port functions below stay harmless: reads
// return 0xFF, as an empty ISA bus does, and writes are dropped.
int PortAccessRequest(unsigned short first, unsigned short last);

// Gives up every elevated privilege without asking for any port, for a run
// that will use none (a bad command line, --help). Afterwards the port
// functions below act as after a refusal.
void PortAccessDecline();

// After a refused request, why, as the line on stderr says it ("no access to
// I/O ports 0x290-0x296: Operation not permitted"); nullptr otherwise.
const char *PortAccessRefusal();

// After a refused request, the system's error that refused it (errno), and
// in *kernel (when not null) whether the kernel keeps the ports from every
// process, so that no privilege would help (no ioperm, a locked-down
// kernel, no /dev/port) rather than the process lacking CAP_SYS_RAWIO.
// 0 when the request was granted.
int PortAccessError(bool *kernel);

// Reads one byte from a port; the value is zero-extended.
unsigned PortIn8(unsigned short port);

// Writes one byte to a port.
void PortOut8(unsigned short port, unsigned char value);
