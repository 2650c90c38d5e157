// The seccomp filter every program under chipsim runs behind.
//
// ioperm and iopl stop for the tracer, which answers them without running
// them. The calls that reach into another process (ptrace, writing another
// process's memory, taking its file descriptors), load a kernel or a module,
// or push input into a terminal fail with EPERM: through them a program
// could make a process outside the filter (a root shell, another root
// process) open the ports for it. Everything else runs as usual.
#pragma once

#include <linux/filter.h>
#include <vector>

namespace chipsim {

// System call numbers of the two access requests, for 64-bit and 32-bit
// programs. x32 programs use the 64-bit numbers with bit 30 set.
constexpr unsigned kIopermX64 = 173;
constexpr unsigned kIoplX64 = 172;
constexpr unsigned kIopermI386 = 101;
constexpr unsigned kIoplI386 = 110;
constexpr unsigned kX32Bit = 0x40000000;

std::vector<sock_filter> ProgramFilter();

} // namespace chipsim
