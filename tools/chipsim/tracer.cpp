#include "tracer.h"

#include "decode.h"
#include "scenario.h"
#include "seccomp_filter.h"
#include "trace_log.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/seccomp.h>
#include <map>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace chipsim {

namespace {

using chipmodel::ChipModel;
using chipmodel::ChipType;

// Code segment selector of a 32-bit program on x86-64 Linux.
constexpr unsigned long long kUser32CodeSelector = 0x23;

[[noreturn]] void ChildFail(const char *what, int status)
{
  std::fprintf(stderr, "chipsim: %s: %s\n", what, std::strerror(errno));
  _exit(status);
}

// The capabilities through which a program could reach a port whatever the
// filter says: CAP_SYS_RAWIO for a real ioperm/iopl, /dev/port and
// /dev/mem; CAP_SYS_PTRACE for the memory (/proc/PID/mem) of a process
// outside that holds more capabilities than the program, a root shell
// for one; CAP_SYS_MODULE and CAP_SYS_BOOT for code of its choosing in the
// kernel. Dropped from every set and from the bounding set, so that nothing
// the program starts gets them back.
constexpr int kDroppedCapabilities[] = {CAP_SYS_RAWIO, CAP_SYS_PTRACE, CAP_SYS_MODULE, CAP_SYS_BOOT};

void DropCapabilities()
{
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0)
    ChildFail("capget", 125);
  for (int cap : kDroppedCapabilities) {
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_LOWER, cap, 0, 0);
    prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);  // needs CAP_SETPCAP; an ordinary user has none of them anyway
    unsigned word = CAP_TO_INDEX(cap);
    unsigned mask = CAP_TO_MASK(cap);
    data[word].effective &= ~mask;
    data[word].permitted &= ~mask;
    data[word].inheritable &= ~mask;
  }
  if (syscall(SYS_capset, &header, data) != 0)
    ChildFail("capset", 125);
}

// The program's side of the fork: waits on `go` until the runner has
// attached to it, then seals itself and runs the program.
[[noreturn]] void StartChild(const RunOptions &options, int go)
{
  char byte;
  ssize_t got;
  while ((got = read(go, &byte, 1)) < 0 && errno == EINTR) {
  }
  if (got != 1)
    _exit(125);  // the runner is gone: never run the program untraced
  close(go);
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    ChildFail("PR_SET_NO_NEW_PRIVS", 125);
  DropCapabilities();
  std::vector<sock_filter> filter = ProgramFilter();
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0)
    ChildFail("seccomp filter", 125);
  // execvp wants the argument vector closed by a null pointer.
  std::vector<char *> argv = options.program;
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  int why = errno;
  std::string what = std::string("cannot run ") + options.program[0];
  errno = why;
  ChildFail(what.c_str(), why == ENOENT ? 127 : 126);
}

double MonotonicMs()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Keeps the chip in step with the scenario file: looks at the file at most
// every kCheckMs while the program uses the ports and reloads it when it
// changed. A reload keeps the chip's index latch and bank register, so an
// exchange the program is in the middle of is not disturbed.
//
// Editors and shells rewrite a file in steps (truncate, then write), and a
// stat() racing with a truncation can even see the new size with the old
// times, so a change is taken only once the file has looked the same for
// kSettleMs. A file that changes while it is being read is read again later.
// A program that uses the ports in bursts (a refresh pass) therefore sees
// the change from the pass after the one that noticed it.
class ScenarioWatch {
public:
  static constexpr double kCheckMs = 2.0;
  static constexpr double kSettleMs = 50.0;

  ScenarioWatch(const RunOptions &options, ChipModel &chip, TraceLog &trace)
      : options_(options), chip_(chip), trace_(trace)
  {
  }

  // First load; false (error set) for a bad scenario.
  bool load(std::string &error)
  {
    Scenario scenario;
    if (!options_.scenarioPath.empty()) {
      stat(options_.scenarioPath.c_str(), &last_);
      if (!LoadScenario(options_.scenarioPath, scenario, error))
        return false;
    }
    ApplyScenario(scenario, typeFor(scenario), chip_);
    lastCheck_ = MonotonicMs();
    return true;
  }

  void poll()
  {
    if (options_.scenarioPath.empty())
      return;
    double now = MonotonicMs();
    if (now - lastCheck_ < kCheckMs)
      return;
    lastCheck_ = now;
    struct stat st;
    if (stat(options_.scenarioPath.c_str(), &st) != 0 || Same(st, last_))
      return;
    if (!pending_ || !Same(st, pendingStat_)) {
      pending_ = true;
      pendingStat_ = st;
      pendingSince_ = now;
    }
    if (now - pendingSince_ < kSettleMs)
      return;

    Scenario scenario;
    std::string error;
    bool ok = LoadScenario(options_.scenarioPath, scenario, error);
    struct stat after;
    if (stat(options_.scenarioPath.c_str(), &after) != 0 || !Same(st, after))
      return;  // changed while being read: look again later
    last_ = st;
    pending_ = false;
    if (!ok) {
      std::fprintf(stderr, "chipsim: %s (keeping the previous scenario)\n", error.c_str());
      trace_.note("scenario not reloaded: " + error);
      return;
    }
    ChipType before = chip_.type();
    std::uint8_t index = chip_.indexLatch();
    std::uint8_t bank = chip_.bankSelect();
    ChipType type = typeFor(scenario);
    ApplyScenario(scenario, type, chip_);
    if (type == before) {
      chip_.out(chipmodel::kIndexPort, index);
      if (type == ChipType::W83782d)
        chip_.setReg(0, chipmodel::kRegBankSelect, bank);
    }
    trace_.note("scenario reloaded");
  }

private:
  ChipType typeFor(const Scenario &scenario) const
  {
    if (options_.chip)
      return *options_.chip;
    return scenario.chip.value_or(ChipType::W83782d);
  }

  static bool Same(const struct stat &a, const struct stat &b)
  {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
  }

  const RunOptions &options_;
  ChipModel &chip_;
  TraceLog &trace_;
  struct stat last_ {};
  double lastCheck_ = 0;
  bool pending_ = false;
  struct stat pendingStat_ {};
  double pendingSince_ = 0;
};

class Tracer {
public:
  Tracer(ChipModel &chip, TraceLog &trace, ScenarioWatch &watch) : chip_(chip), trace_(trace), watch_(watch) {}

  // Runs until no traced process is left; returns the first process's status.
  int run(pid_t leader);

private:
  void resume(pid_t tid, int signal)
  {
    // ESRCH: the thread is gone (killed meanwhile); its exit shows up in wait.
    ptrace(PTRACE_CONT, tid, nullptr, reinterpret_cast<void *>(static_cast<long>(signal)));
  }

  pid_t processOf(pid_t tid);
  void answerRequest(pid_t tid);
  bool emulatePortInstruction(pid_t tid);
  void onStop(pid_t tid, int status);

  ChipModel &chip_;
  TraceLog &trace_;
  ScenarioWatch &watch_;
  std::map<pid_t, pid_t> process_; // thread id -> its process (thread group) id, as far as asked
};

// The thread group of a traced task, from /proc once per task: clone flags
// seen at the clone event would not tell a thread from a process reliably
// (a clone without CLONE_THREAD is reported like a thread's).
pid_t Tracer::processOf(pid_t tid)
{
  auto known = process_.find(tid);
  if (known != process_.end())
    return known->second;
  pid_t tgid = tid;
  char path[40];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(tid));
  if (std::FILE *status = std::fopen(path, "re")) {
    char line[128];
    while (std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "Tgid:", 5) == 0) {
        tgid = static_cast<pid_t>(std::strtol(line + 5, nullptr, 10));
        break;
      }
    std::fclose(status);
  }
  process_[tid] = tgid;
  return tgid;
}

void Tracer::answerRequest(pid_t tid)
{
  user_regs_struct regs;
  if (ptrace(PTRACE_GETREGS, tid, nullptr, &regs) != 0)
    return;
  // The call's own architecture, as the filter saw it: a 64-bit program can
  // make a 32-bit call with int 0x80, numbered and passed as on i386.
  bool compat;
  unsigned long long nr, a0, a1, a2;
  __ptrace_syscall_info info{};
  if (ptrace(PTRACE_GET_SYSCALL_INFO, tid, reinterpret_cast<void *>(sizeof info), &info) > 0 &&
      info.op == PTRACE_SYSCALL_INFO_SECCOMP) {
    compat = info.arch == AUDIT_ARCH_I386;
    nr = info.seccomp.nr;
    a0 = info.seccomp.args[0];
    a1 = info.seccomp.args[1];
    a2 = info.seccomp.args[2];
  } else {  // kernels before 5.3: guess from the code segment
    compat = regs.cs == kUser32CodeSelector;
    nr = regs.orig_rax;
    a0 = compat ? (regs.rbx & 0xFFFFFFFF) : regs.rdi;
    a1 = compat ? (regs.rcx & 0xFFFFFFFF) : regs.rsi;
    a2 = compat ? (regs.rdx & 0xFFFFFFFF) : regs.rdx;
  }
  if (compat) {  // 32-bit registers; a 64-bit program's upper halves mean nothing here
    a0 &= 0xFFFFFFFF;
    a1 &= 0xFFFFFFFF;
    a2 &= 0xFFFFFFFF;
  } else {
    nr &= ~static_cast<unsigned long long>(kX32Bit);
  }
  auto signedArg = [compat](unsigned long long a) {
    return compat ? static_cast<long>(static_cast<std::int32_t>(a)) : static_cast<long>(a);
  };
  if (nr == (compat ? kIopermI386 : kIopermX64))
    trace_.ioperm(processOf(tid), tid, a0, a1, signedArg(a2));
  else
    trace_.iopl(processOf(tid), tid, signedArg(a0));
  // Skip the call and report success.
  regs.orig_rax = static_cast<unsigned long long>(-1);
  regs.rax = 0;
  ptrace(PTRACE_SETREGS, tid, nullptr, &regs);
}

bool Tracer::emulatePortInstruction(pid_t tid)
{
  user_regs_struct regs;
  if (ptrace(PTRACE_GETREGS, tid, nullptr, &regs) != 0)
    return false;
  std::uint8_t code[16];
  iovec local{code, sizeof code};
  iovec remote{reinterpret_cast<void *>(regs.rip), sizeof code};
  ssize_t got = process_vm_readv(tid, &local, 1, &remote, 1, 0);
  if (got <= 0) {
    // Fall back to one word through ptrace.
    errno = 0;
    long word = ptrace(PTRACE_PEEKTEXT, tid, reinterpret_cast<void *>(regs.rip), nullptr);
    if (errno != 0)
      return false;
    std::memcpy(code, &word, sizeof word);
    got = sizeof word;
  }
  auto insn = DecodePortInstruction(code, static_cast<std::size_t>(got));
  if (!insn) {
    // One the model cannot answer: said with its place and bytes, so that a
    // program that dies of it is not taken for one that crashed by itself.
    if (auto other = DescribeUnemulatedPortInstruction(code, static_cast<std::size_t>(got))) {
      std::string bytes;
      for (std::size_t i = 0; i < other->length; i++) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i ? " %02x" : "%02x", code[i]);
        bytes += hex;
      }
      char where[160];
      std::snprintf(where, sizeof where, "process %d thread %d: port instruction %s (%s) at %#llx is not emulated",
                    static_cast<int>(processOf(tid)), static_cast<int>(tid), other->name.c_str(), bytes.c_str(),
                    static_cast<unsigned long long>(regs.rip));
      std::fprintf(stderr, "chipsim: %s; the program gets SIGSEGV\n", where);
      trace_.note(std::string(where) + ", SIGSEGV delivered");
    }
    return false;
  }
  std::uint16_t port = insn->immediatePort ? insn->port8 : static_cast<std::uint16_t>(regs.rdx & 0xFFFF);
  watch_.poll();
  if (insn->write) {
    std::uint8_t value = static_cast<std::uint8_t>(regs.rax & 0xFF);
    chip_.out(port, value);
    trace_.access(processOf(tid), tid, true, port, value);
  } else {
    std::uint8_t value = chip_.in(port);
    regs.rax = (regs.rax & ~0xFFull) | value;
    trace_.access(processOf(tid), tid, false, port, value);
  }
  regs.rip += insn->length;
  return ptrace(PTRACE_SETREGS, tid, nullptr, &regs) == 0;
}

// Attached with PTRACE_SEIZE, and so are the tasks the program starts:
// a new task's first stop, a group-stop and the end of one come as
// PTRACE_EVENT_STOP, every other stop is an event or a signal on its way.
void Tracer::onStop(pid_t tid, int status)
{
  int signal = WSTOPSIG(status);
  int event = status >> 16;

  if (event == PTRACE_EVENT_STOP) {
    if (signal == SIGSTOP || signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU) {
      // Group-stop (kill -STOP, Ctrl+Z): the task stays stopped, as without
      // the runner, until SIGCONT; PTRACE_CONT would let it run on.
      ptrace(PTRACE_LISTEN, tid, nullptr, nullptr);
    } else {
      resume(tid, 0);  // a new task, or a group-stop that has ended
    }
    return;
  }

  if (signal == SIGTRAP && event != 0) {
    if (event == PTRACE_EVENT_EXEC) {
      // A thread other than the first that runs execve takes over the
      // process's id; its own id is gone without an exit of its own.
      unsigned long former = 0;
      if (ptrace(PTRACE_GETEVENTMSG, tid, nullptr, &former) == 0 && static_cast<pid_t>(former) != tid)
        process_.erase(static_cast<pid_t>(former));
    } else if (event == PTRACE_EVENT_SECCOMP) {
      answerRequest(tid);
    }
    resume(tid, 0);
    return;
  }

  if (signal == SIGSEGV) {
    siginfo_t info{};
    if (ptrace(PTRACE_GETSIGINFO, tid, nullptr, &info) == 0 && info.si_code == SI_KERNEL &&
        emulatePortInstruction(tid)) {
      resume(tid, 0);
      return;
    }
  }
  resume(tid, signal);
}

int Tracer::run(pid_t leader)
{
  int result = 0;
  for (;;) {
    int status;
    pid_t tid = waitpid(-1, &status, __WALL);
    if (tid < 0) {
      if (errno == EINTR)
        continue;
      break;  // ECHILD: every traced task has ended
    }
    if (WIFSTOPPED(status)) {
      onStop(tid, status);
      continue;
    }
    process_.erase(tid);
    if (tid != leader)
      continue;
    if (WIFEXITED(status)) {
      result = WEXITSTATUS(status);
      trace_.note("exit " + std::to_string(result));
    } else if (WIFSIGNALED(status)) {
      result = 128 + WTERMSIG(status);
      trace_.note("killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")");
    }
  }
  return result;
}

// Every port access is a round trip between the program and the runner;
// on one processor it costs a context switch, across two a wake-up of the
// other processor, which takes several times longer. The runner therefore
// keeps itself, and so the program and everything it starts, on the
// processor it was started on.
void StayOnThisProcessor()
{
  int cpu = sched_getcpu();
  cpu_set_t allowed;
  if (cpu < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(cpu, &allowed))
    return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  sched_setaffinity(0, sizeof one, &one);
}

} // namespace

int Run(const RunOptions &options)
{
  ChipModel chip;
  TraceLog trace;
  ScenarioWatch watch(options, chip, trace);
  std::string error;
  if (!watch.load(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!options.tracePath.empty() && !trace.open(options.tracePath, error)) {
    std::fprintf(stderr, "chipsim: %s\n", error.c_str());
    return 2;
  }
  trace.note(std::string("chipsim: chip ") + ChipTypeName(chip.type()) +
             (options.scenarioPath.empty() ? "" : ", scenario " + options.scenarioPath));

  StayOnThisProcessor();
  std::fflush(nullptr);
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) {
    std::perror("chipsim: pipe");
    return 125;
  }
  pid_t child = fork();
  if (child < 0) {
    std::perror("chipsim: fork");
    return 125;
  }
  if (child == 0) {
    close(go[1]);
    StartChild(options, go[0]);
  }
  close(go[0]);
  long traceOptions = PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC |
                      PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL;
  if (ptrace(PTRACE_SEIZE, child, nullptr, reinterpret_cast<void *>(traceOptions)) != 0) {
    std::perror("chipsim: PTRACE_SEIZE");
    kill(child, SIGKILL);
    return 125;
  }
  // Attached: the program may go on.
  if (write(go[1], "", 1) != 1) {
    std::perror("chipsim: starting the program");
    kill(child, SIGKILL);
    return 125;
  }
  close(go[1]);
  // Ctrl-C and Ctrl-\ reach the program from the terminal; the runner stays
  // until the program has dealt with them.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);

  Tracer tracer(chip, trace, watch);
  return tracer.run(child);
}

} // namespace chipsim
