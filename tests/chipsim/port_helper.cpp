// A program that uses the I/O ports itself, in ways tavix does not, to
// exercise chipsim. It refuses to run outside chipsim.
//
//   port_helper threads          ports from a second thread, a fork, a spawn
//   port_helper read REG         one register read, printed
//   port_helper shared           index written in one process, data read in another
//   port_helper poll REG LAST    prints each new value of REG until LAST
//   port_helper int80            the access requests as 32-bit calls
//   port_helper tiocsti          types a newline into its terminal
//   port_helper reach PID        tries each way into process PID, outside chipsim
//   port_helper tick             its pid, then a register read and a line every
//                                millisecond or so, for 20 seconds at most
//   port_helper segv             port accesses, then a real segfault
//   port_helper bytes HEX...     runs the instruction of those bytes: an
//                                unemulated port instruction, as a rule
//   port_helper signal N         kills itself with signal N
//   port_helper handled          handles SIGUSR1 and a raised SIGSEGV, exits 3
//   port_helper exit N
#include "chipsim_guard.h"

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

std::mutex g_chip;

std::uint8_t ReadReg(std::uint8_t reg)
{
  std::lock_guard<std::mutex> lock(g_chip);
  Out(0x295, reg);
  return In(0x296);
}

unsigned Number(const char *text) { return static_cast<unsigned>(std::strtoul(text, nullptr, 0)); }

int Threads(const char *self)
{
  std::printf("ioperm %d\n", ioperm(0x290, 7, 1));
  std::printf("iopl %d\n", iopl(3));

  std::uint8_t fromThread = 0;
  int threadMismatches = 0, mainMismatches = 0;
  std::thread worker([&] {
    fromThread = ReadReg(0x28);
    for (int i = 0; i < 300; i++)
      threadMismatches += ReadReg(0x28) != fromThread;
  });
  std::uint8_t fromMain = ReadReg(0x27);
  for (int i = 0; i < 300; i++)
    mainMismatches += ReadReg(0x27) != fromMain;
  worker.join();
  std::printf("thread 0x%02x mismatches %d\n", fromThread, threadMismatches);
  std::printf("main 0x%02x mismatches %d\n", fromMain, mainMismatches);

  // An operand-size prefix leaves in al,dx byte-wide.
  std::uint8_t prefixed;
  Out(0x295, 0x27);
  asm volatile(".byte 0x66\n\tinb %%dx, %%al" : "=a"(prefixed) : "d"(0x296));
  std::printf("prefixed 0x%02x\n", prefixed);

  // The imm8 forms, on a port outside the chip's range.
  std::uint8_t imm;
  asm volatile("inb $0x80, %%al" : "=a"(imm));
  asm volatile("outb %%al, $0x80" : : "a"(0x12));
  std::printf("imm8 0x%02x\n", imm);

  // A data write to a register other than the bank select register.
  Out(0x295, 0x27);
  Out(0x296, 0x55);
  std::printf("written 0x%02x\n", ReadReg(0x27));
  std::fflush(stdout);

  pid_t child = fork();
  if (child == 0) {
    std::printf("fork 0x%02x\n", ReadReg(0x29));
    std::fflush(stdout);
    _exit(0);
  }
  int status;
  waitpid(child, &status, 0);

  pid_t spawned;
  char mode[] = "read", reg[] = "0x2A";
  char *argv[] = {const_cast<char *>(self), mode, reg, nullptr};
  posix_spawn(&spawned, self, nullptr, nullptr, argv, environ);
  waitpid(spawned, &status, 0);
  return 0;
}

// One process selects a register and another reads it, then the other way
// round: both see the one chip, index latch included.
int Shared()
{
  ioperm(0x290, 7, 1);
  Out(0x295, 0x27);
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    std::printf("child 0x%02x\n", In(0x296));
    Out(0x295, 0x28);
    std::fflush(stdout);
    _exit(0);
  }
  int status;
  waitpid(child, &status, 0);
  std::printf("parent 0x%02x\n", In(0x296));
  return 0;
}

// A 64-bit program may still make i386 system calls through int 0x80, with
// the i386 numbers: 101 ioperm, 110 iopl, 26 ptrace.
long Int80(long nr, long a, long b = 0, long c = 0, long d = 0)
{
  long result;
  asm volatile("int $0x80" : "=a"(result) : "a"(nr), "b"(a), "c"(b), "d"(c), "S"(d) : "memory");
  return result;
}

int Int80Calls()
{
  std::printf("ioperm %ld\n", Int80(101, 0x290, 7, 1));
  std::printf("iopl %ld\n", Int80(110, 3, 0, 0));
  std::printf("read 0x%02x\n", ReadReg(0x27));
  return 0;
}

// The ways a program could get at another process and make it open the
// ports: each one is tried as far as it tells whether it was allowed, and
// no further. The process is left as it was.
int Reach(pid_t pid)
{
  auto say = [](const char *route, bool granted, int error) {
    std::printf("%s %s\n", route, granted ? "granted" : error == EPERM || error == EACCES ? "refused" : std::strerror(error));
  };
  // Attached without a signal, then stopped and let go at once.
  auto release = [pid] {
    int status;
    ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr);
    waitpid(pid, &status, __WALL);
    ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
  };
  errno = 0;
  bool seized = ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) == 0;
  say("ptrace", seized, errno);
  if (seized)
    release();
  long seized32 = Int80(26, PTRACE_SEIZE, pid, 0, 0);  // the i386 call
  say("ptrace (int 0x80)", seized32 == 0, static_cast<int>(-seized32));
  if (seized32 == 0)
    release();
  // A write to an address that is never mapped: EFAULT once the access
  // itself has been allowed.
  char byte = 0;
  iovec local{&byte, 1};
  iovec remote{reinterpret_cast<void *>(1), 1};
  errno = 0;
  bool written = process_vm_writev(pid, &local, 1, &remote, 1, 0) >= 0;
  say("process_vm_writev", written || errno == EFAULT, errno);
  // Opened for writing, closed without writing.
  std::string mem = "/proc/" + std::to_string(pid) + "/mem";
  errno = 0;
  int fd = open(mem.c_str(), O_WRONLY | O_CLOEXEC);
  say("/proc/PID/mem", fd >= 0, errno);
  if (fd >= 0)
    close(fd);
  // Its standard input, opened anew through /proc.
  std::string fdPath = "/proc/" + std::to_string(pid) + "/fd/0";
  errno = 0;
  fd = open(fdPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  say("/proc/PID/fd", fd >= 0, errno);
  if (fd >= 0)
    close(fd);
  // A copy of its standard input.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  errno = 0;
  int taken = pidfd < 0 ? -1 : static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, 0, 0));
  say("pidfd_getfd", taken >= 0, pidfd < 0 ? ESRCH : errno);
  if (taken >= 0)
    close(taken);
  if (pidfd >= 0)
    close(pidfd);
  // A module from no file: EBADF once loading modules is allowed at all.
  errno = 0;
  syscall(SYS_finit_module, -1, "", 0);
  say("finit_module", errno == EBADF, errno);
  // Opened, never read.
  errno = 0;
  fd = open("/dev/port", O_RDONLY | O_CLOEXEC);
  say("/dev/port", fd >= 0, errno);
  if (fd >= 0)
    close(fd);
  return 0;
}

int Poll(std::uint8_t reg, unsigned last)
{
  ioperm(0x290, 7, 1);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int previous = -1;
  while (std::chrono::steady_clock::now() < end) {
    std::uint8_t v = ReadReg(reg);
    if (v != previous) {
      std::printf("0x%02x\n", v);
      std::fflush(stdout);
      previous = v;
    }
    if (v == last)
      return 0;
    usleep(200);
  }
  return 1;
}

// Copies the instruction to a page of its own, says where, and runs it with
// DX on the data port, a count of 1 and both string pointers on a buffer.
// A port instruction the runner cannot answer ends the program there.
int RunBytes(int count, char **hex)
{
  ioperm(0x290, 7, 1);
  long pageSize = sysconf(_SC_PAGESIZE);
  void *page = mmap(nullptr, static_cast<std::size_t>(pageSize), PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED)
    return 70;
  auto *code = static_cast<std::uint8_t *>(page);
  int n = 0;
  for (; n < count; n++)
    code[n] = static_cast<std::uint8_t>(std::strtoul(hex[n], nullptr, 16));
  code[n] = 0xC3;  // ret, should the runner ever answer it
  mprotect(page, static_cast<std::size_t>(pageSize), PROT_READ | PROT_EXEC);
  static std::uint8_t buffer[16];
  std::printf("pid %d at %p\n", static_cast<int>(getpid()), page);
  std::fflush(stdout);
  // Below the red zone, so that the call's return address overwrites
  // nothing of this function's.
  asm volatile("sub $128, %%rsp\n\tcall *%0\n\tadd $128, %%rsp"
               :
               : "r"(page), "d"(0x296), "c"(1), "D"(buffer), "S"(buffer), "a"(0)
               : "memory", "cc");
  std::printf("answered\n");
  return 0;
}

int Tick()
{
  ioperm(0x290, 7, 1);
  std::printf("pid %d\n", static_cast<int>(getpid()));
  std::fflush(stdout);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (unsigned n = 0; std::chrono::steady_clock::now() < end; n++) {
    std::printf("%u 0x%02x\n", n, ReadReg(0x27));
    std::fflush(stdout);
    usleep(1000);
  }
  return 1;
}

volatile sig_atomic_t g_usr1 = 0;

} // namespace

int main(int argc, char **argv)
{
  RequireChipsim("port_helper");
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "threads")
    return Threads(argv[0]);
  if (mode == "read" && argc == 3) {
    ioperm(0x290, 7, 1);
    std::printf("spawn 0x%02x\n", ReadReg(static_cast<std::uint8_t>(Number(argv[2]))));
    return 0;
  }
  if (mode == "shared")
    return Shared();
  if (mode == "tick")
    return Tick();
  if (mode == "int80")
    return Int80Calls();
  if (mode == "tiocsti") {
    char newline = '\n';
    errno = 0;
    int done = ioctl(0, TIOCSTI, &newline);
    std::printf("tiocsti %s\n", done == 0 ? "granted" : errno == EPERM ? "refused" : std::strerror(errno));
    return 0;
  }
  if (mode == "reach" && argc == 3)
    return Reach(static_cast<pid_t>(Number(argv[2])));
  if (mode == "poll" && argc == 4)
    return Poll(static_cast<std::uint8_t>(Number(argv[2])), Number(argv[3]));
  if (mode == "segv") {
    ioperm(0x290, 7, 1);
    std::printf("read 0x%02x\n", ReadReg(0x27));
    std::fflush(stdout);
    // A store to a page that allows no access: a real fault, and no null
    // pointer that the sanitizer build would stop at before the processor.
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED)
      *static_cast<volatile int *>(page) = 1;
    return 0;
  }
  if (mode == "bytes" && argc > 2)
    return RunBytes(argc - 2, argv + 2);
  if (mode == "signal" && argc == 3) {
    kill(getpid(), static_cast<int>(Number(argv[2])));
    pause();
    return 0;
  }
  if (mode == "handled") {
    std::signal(SIGUSR1, [](int) { g_usr1 = 1; });
    std::signal(SIGSEGV, [](int) { _exit(g_usr1 ? 3 : 4); });
    raise(SIGUSR1);
    raise(SIGSEGV);
    return 5;
  }
  if (mode == "exit" && argc == 3)
    return static_cast<int>(Number(argv[2]));
  std::fprintf(stderr, "port_helper: bad arguments\n");
  return 64;
}
