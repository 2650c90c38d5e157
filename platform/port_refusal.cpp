#include "port_refusal.h"

#include <cerrno>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

bool KernelRefusesPorts(int iopermError, int devPortError, bool privileged)
{
  // Refused with the privilege in hand, the kernel will not give the ports
  // to anyone.
  if (privileged)
    return true;
  // Without it: ioperm's own permission check, or a /dev/port that is there
  // but not for this process, would let a privileged start through.
  bool privilegeWouldDo = iopermError == EPERM || devPortError == EACCES || devPortError == EPERM;
  return !privilegeWouldDo;
}

bool HoldsRawIo()
{
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0)
    return false;
  return (data[CAP_SYS_RAWIO / 32].effective & (1u << (CAP_SYS_RAWIO % 32))) != 0;
}
