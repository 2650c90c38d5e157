// Port I/O on Linux x86.
//
// ioperm() gives the process direct use of the in/out instructions; where it
// is refused or missing (no CAP_SYS_RAWIO, a kernel without it), /dev/port
// reaches the same ports through pread/pwrite at the port's offset. When
// neither is granted, one line on stderr says so and the ports read as an
// empty bus (0xFF), so the chip's presence test fails cleanly instead of the
// first in/out instruction killing the program with SIGSEGV.
//
// The request is the first thing either program does. Right after it the
// process gives up any elevated privilege it was started with (setuid root,
// file capabilities) and sets no_new_privs, so that nothing it runs later can
// gain one again; the granted access stays.
#include "devport.h"
#include "port_refusal.h"
#include "portio.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/io.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

enum class Access { None, Direct, DevPort };

Access g_access = Access::None;
char g_refusal[160];  // the reason of a refused request
int g_refusalError = 0;  // its errno
bool g_kernelRefuses = false;  // no privilege would have helped
DevPortRange g_devPort{-1, 0, 0};

// The system's description of an error, as strerror gives it before any
// locale is set (the request comes first). strerrordesc_np gives the same
// text without going through the message catalogues, whose code would be
// paged in at every start on this path.
const char *ErrorText(int error)
{
  const char *text = strerrordesc_np(error);
  return text ? text : std::strerror(error);
}

[[noreturn]] void FailDrop(const char *what)
{
  std::fprintf(stderr, "%s: cannot drop privileges (%s): %s\n",
               program_invocation_short_name, what, std::strerror(errno));
  std::_Exit(1);
}

void DropPrivileges()
{
  gid_t gid = getgid();
  uid_t uid = getuid();
  if (getegid() != gid && setresgid(gid, gid, gid) != 0)
    FailDrop("setresgid");
  if (geteuid() != uid && setresuid(uid, uid, uid) != 0)
    FailDrop("setresuid");

  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capset, &header, data) != 0)
    FailDrop("capset");
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    FailDrop("no_new_privs");
}

} // namespace

void PortAccessDecline()
{
  DropPrivileges();
}

const char *PortAccessRefusal()
{
  return g_refusal[0] ? g_refusal : nullptr;
}

int PortAccessError(bool *kernel)
{
  if (kernel)
    *kernel = g_kernelRefuses;
  return g_refusalError;
}

int PortAccessRequest(unsigned short first, unsigned short last)
{
  unsigned long count = static_cast<unsigned long>(last) - first + 1;
  int result = 0;
  bool privileged = HoldsRawIo();
  if (ioperm(first, count, 1) == 0) {
    g_access = Access::Direct;
  } else {
    int reason = errno;
    // /dev/port is root:kmem 0640 and its open also checks CAP_SYS_RAWIO:
    // only a root or setuid-root start gets this far with it.
    g_devPort = {DevPortOpen("/dev/port"), first, last};
    if (g_devPort.fd >= 0) {
      g_access = Access::DevPort;
    } else {
      g_access = Access::None;
      g_refusalError = reason;
      g_kernelRefuses = KernelRefusesPorts(reason, errno, privileged);
      std::snprintf(g_refusal, sizeof g_refusal, "no access to I/O ports %#x-%#x: %s", first, last,
                    ErrorText(reason));
      result = -1;
    }
  }
  DropPrivileges();
  // Said only now: nothing is written while the process is privileged.
  if (result != 0)
    std::fprintf(stderr, "%s: %s (%s)\n", program_invocation_short_name, g_refusal,
                 g_kernelRefuses ? "the kernel does not allow port access"
                                 : "run as root or grant CAP_SYS_RAWIO");
  return result;
}

unsigned PortIn8(unsigned short port)
{
  switch (g_access) {
  case Access::Direct:
    return inb(port);
  case Access::DevPort: {
    unsigned char value;
    DevPortRead(g_devPort, port, value);
    return value;
  }
  case Access::None:
    break;
  }
  return 0xFF;
}

void PortOut8(unsigned short port, unsigned char value)
{
  switch (g_access) {
  case Access::Direct:
    outb(value, port);
    break;
  case Access::DevPort:
    // A failed or refused write is lost like a write to an empty bus.
    DevPortWrite(g_devPort, port, value);
    break;
  case Access::None:
    break;
  }
}
