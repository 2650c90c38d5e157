#include "seccomp_filter.h"

#include <cerrno>
#include <cstddef>
#include <linux/audit.h>
#include <linux/seccomp.h>

namespace chipsim {

namespace {

constexpr unsigned kTrace = SECCOMP_RET_TRACE;
constexpr unsigned kRefuse = SECCOMP_RET_ERRNO | EPERM;
// The ioctl that queues bytes as if typed on the terminal: into the
// controlling terminal of the shell that started chipsim, for instance.
constexpr unsigned kTiocsti = 0x5412;

struct Rule {
  unsigned nr;
  unsigned action;
};

// 64-bit calls, with the x32 bit taken off the number; x32 has numbers of
// its own for some of them.
constexpr Rule kRules64[] = {
    {kIopermX64, kTrace}, {kIoplX64, kTrace},
    {101, kRefuse},  // ptrace
    {521, kRefuse},  // ptrace, x32
    {311, kRefuse},  // process_vm_writev
    {540, kRefuse},  // process_vm_writev, x32
    {438, kRefuse},  // pidfd_getfd
    {246, kRefuse},  // kexec_load
    {528, kRefuse},  // kexec_load, x32
    {320, kRefuse},  // kexec_file_load
    {175, kRefuse},  // init_module
    {313, kRefuse},  // finit_module
};
constexpr unsigned kIoctls64[] = {16, 514};

constexpr Rule kRules32[] = {
    {kIopermI386, kTrace}, {kIoplI386, kTrace},
    {26, kRefuse},   // ptrace
    {348, kRefuse},  // process_vm_writev
    {438, kRefuse},  // pidfd_getfd
    {283, kRefuse},  // kexec_load
    {128, kRefuse},  // init_module
    {350, kRefuse},  // finit_module
};
constexpr unsigned kIoctls32[] = {54};

sock_filter Stmt(unsigned short code, unsigned k) { return BPF_STMT(code, k); }
sock_filter Jump(unsigned short code, unsigned k, unsigned char jt, unsigned char jf)
{
  return BPF_JUMP(code, k, jt, jf);
}

// The checks for one architecture, ending in "allow".
template <std::size_t R, std::size_t I>
std::vector<sock_filter> Block(const Rule (&rules)[R], const unsigned (&ioctls)[I], bool maskX32)
{
  std::vector<sock_filter> code;
  code.push_back(Stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  if (maskX32)
    code.push_back(Stmt(BPF_ALU | BPF_AND | BPF_K, ~kX32Bit));
  for (const Rule &rule : rules) {
    code.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, rule.nr, 0, 1));
    code.push_back(Stmt(BPF_RET | BPF_K, rule.action));
  }
  // ioctl: refuse TIOCSTI only. The request is an unsigned int, the low
  // half of the second argument on this little-endian machine.
  for (std::size_t k = 0; k < I; k++)
    code.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, ioctls[k], static_cast<unsigned char>(I - k), 0));
  code.push_back(Stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  code.push_back(Stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])));
  code.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, kTiocsti, 0, 1));
  code.push_back(Stmt(BPF_RET | BPF_K, kRefuse));
  code.push_back(Stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return code;
}

} // namespace

std::vector<sock_filter> ProgramFilter()
{
  std::vector<sock_filter> b64 = Block(kRules64, kIoctls64, true);
  std::vector<sock_filter> b32 = Block(kRules32, kIoctls32, false);
  std::vector<sock_filter> code;
  code.push_back(Stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  code.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, static_cast<unsigned char>(b64.size())));
  code.insert(code.end(), b64.begin(), b64.end());
  code.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_I386, 0, static_cast<unsigned char>(b32.size())));
  code.insert(code.end(), b32.begin(), b32.end());
  code.push_back(Stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return code;
}

} // namespace chipsim
