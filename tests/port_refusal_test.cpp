// Whose doing a refused port request is: every combination of the kernel's
// answers that a start can meet, and the process's privilege.
#include <gtest/gtest.h>

#include <cerrno>

#include "port_refusal.h"

namespace {

TEST(PortRefusal, KernelOrPrivilege)
{
  struct Case {
    const char *name;
    int ioperm, devPort;
    bool privileged, kernel;
  } cases[] = {
      {"ioperm's permission check, no /dev/port", EPERM, ENOENT, false, false},
      {"ioperm's permission check, /dev/port refused", EPERM, EACCES, false, false},
      {"no ioperm, /dev/port root's", ENOSYS, EACCES, false, false},
      {"no ioperm, /dev/port refused by its capability check", ENOSYS, EPERM, false, false},
      {"no ioperm, no /dev/port", ENOSYS, ENOENT, false, true},
      {"no ioperm, no /dev/port driver", ENOSYS, ENXIO, false, true},
      {"root: no ioperm, no /dev/port", ENOSYS, ENOENT, true, true},
      {"root on a locked-down kernel", EPERM, EPERM, true, true},
      {"root: ioperm refused, no /dev/port", EPERM, ENOENT, true, true},
  };
  for (const Case &c : cases) EXPECT_EQ(KernelRefusesPorts(c.ioperm, c.devPort, c.privileged), c.kernel) << c.name;
}

}  // namespace
