// without_ioperm [--enosys] PROGRAM [ARG...]: runs PROGRAM with the ioperm
// and iopl system calls refused (EPERM) by a seccomp filter, as on a kernel
// that keeps the port instructions to itself; with --enosys they are missing
// (ENOSYS), as on a kernel built without them. The port I/O layer then has
// to take its /dev/port path.
#include <seccomp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
  int refusal = EPERM;
  if (argc >= 2 && std::strcmp(argv[1], "--enosys") == 0) {
    refusal = ENOSYS;
    ++argv;
    --argc;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: without_ioperm [--enosys] PROGRAM [ARG...]\n");
    return 2;
  }
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (!filter || seccomp_rule_add(filter, SCMP_ACT_ERRNO(refusal), SCMP_SYS(ioperm), 0) != 0 ||
      seccomp_rule_add(filter, SCMP_ACT_ERRNO(refusal), SCMP_SYS(iopl), 0) != 0) {
    std::fprintf(stderr, "without_ioperm: cannot build the filter\n");
    return 125;
  }
  // Keep a setuid or file-capability program able to gain its privileges;
  // without the right to load such a filter, no_new_privs it is.
  seccomp_attr_set(filter, SCMP_FLTATR_CTL_NNP, 0);
  int rc = seccomp_load(filter);
  if (rc == -EACCES) {
    seccomp_attr_set(filter, SCMP_FLTATR_CTL_NNP, 1);
    rc = seccomp_load(filter);
  }
  seccomp_release(filter);
  if (rc != 0) {
    std::fprintf(stderr, "without_ioperm: cannot load the filter: %s\n", std::strerror(-rc));
    return 125;
  }
  execvp(argv[1], argv + 1);
  std::fprintf(stderr, "without_ioperm: cannot run %s: %s\n", argv[1], std::strerror(errno));
  return errno == ENOENT ? 127 : 126;
}
