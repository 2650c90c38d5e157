// Runs a program under ptrace and prints, for every file it opens or creates
// and every socket it connects, the credentials it holds at that moment (from
// /proc/TID/status, read while the thread is stopped at the call):
//
//   open /etc/fonts/fonts.conf | Uid 65534 65534 65534 65534 | Gid ... | CapInh ... | CapPrm ... | CapEff ... | CapAmb ... | NoNewPrivs 1
//   connect @/tmp/.X11-unix/X3 | Uid ...
//   write 1 | Uid ...
//
// (write: any write to standard output or error, so a message or a help
// text printed while still privileged shows.)
//
// The dynamic loader's own opens (ld.so.cache and shared libraries), the
// port fallback's /dev/port and the read-only open of the kernel's port table
// /proc/ioports are left out: they come before the program's first line or
// are the privileged request itself (the kernel shows the table's ranges
// only to an opener that is still privileged).
//
//   first_use_trace --out FILE [--user UID:GID] [--until-display] [--after-request]
//                   -- PROGRAM [ARG...]
//
// The lines go to FILE; the program keeps the standard streams.
// --after-request leaves out everything before the program's first port
// request (ioperm or iopl) or privilege drop (capset), whichever comes first:
// in the sanitizer build the sanitizers' runtime reads /proc before main,
// where nothing of the program runs yet.
// --user switches to that user before the program starts (as a login from
// an ordinary account would), so a setuid or file-capability program raises
// its privileges at the start as it would for that user; the helper must run
// as root for that. --until-display ends the program once it has connected
// to an X server and opened a file (a window program would run on).
//
// No port is ever reachable: ioperm() and iopl() are answered with EPERM and
// an open of /dev/port with EACCES, none of them run, so the program takes
// its no-access path.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <set>
#include <string>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Die(const char *what)
{
  std::fprintf(stderr, "first_use_trace: %s: %s\n", what, std::strerror(errno));
  std::exit(2);
}

std::string ReadString(pid_t tid, std::uint64_t address)
{
  std::string text;
  char chunk[256];
  while (text.size() < 4096) {
    iovec local{chunk, sizeof chunk};
    iovec remote{reinterpret_cast<void *>(address + text.size()), sizeof chunk};
    ssize_t n = process_vm_readv(tid, &local, 1, &remote, 1, 0);
    if (n <= 0)
      break;
    std::size_t length = strnlen(chunk, static_cast<std::size_t>(n));
    text.append(chunk, length);
    if (length < static_cast<std::size_t>(n))
      break;
  }
  return text;
}

std::string SocketAddress(pid_t tid, std::uint64_t address, std::uint64_t length)
{
  sockaddr_un sun{};
  iovec local{&sun, std::min<std::size_t>(length, sizeof sun)};
  iovec remote{reinterpret_cast<void *>(address), local.iov_len};
  if (process_vm_readv(tid, &local, 1, &remote, 1, 0) <= 0)
    return "?";
  if (sun.sun_family != AF_UNIX)
    return "family " + std::to_string(sun.sun_family);
  std::size_t pathLength = local.iov_len - offsetof(sockaddr_un, sun_path);
  if (pathLength > 0 && sun.sun_path[0] == '\0')
    return "@" + std::string(sun.sun_path + 1, strnlen(sun.sun_path + 1, pathLength - 1));
  return std::string(sun.sun_path, strnlen(sun.sun_path, pathLength));
}

// The credential lines of /proc/TID/status, joined on one line.
std::string Credentials(pid_t tid)
{
  static const char *const keys[] = {"Uid", "Gid", "CapInh", "CapPrm", "CapEff", "CapAmb", "NoNewPrivs"};
  std::string path = "/proc/" + std::to_string(tid) + "/status";
  FILE *status = std::fopen(path.c_str(), "r");
  if (!status)
    return "| no status";
  std::map<std::string, std::string> found;
  char line[512];
  while (std::fgets(line, sizeof line, status)) {
    char *colon = std::strchr(line, ':');
    if (!colon)
      continue;
    std::string key(line, colon);
    std::string value(colon + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ' || value.back() == '\t'))
      value.pop_back();
    std::size_t start = value.find_first_not_of(" \t");
    value = start == std::string::npos ? "" : value.substr(start);
    for (char &c : value)
      if (c == '\t')
        c = ' ';
    found[key] = value;
  }
  std::fclose(status);
  std::string out;
  for (const char *key : keys)
    out += std::string(" | ") + key + " " + found[key];
  return out;
}

// ld.so.cache, or a shared library: a name ending in .so or .so.N[.N...].
bool LoaderFile(const std::string &path)
{
  if (path == "/etc/ld.so.cache")
    return true;
  std::size_t end = path.size();
  while (end > 0) {
    std::size_t dot = path.rfind('.', end - 1);
    if (dot == std::string::npos)
      return false;
    std::string part = path.substr(dot + 1, end - dot - 1);
    if (part == "so")
      return true;
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
      return false;
    end = dot;
  }
  return false;
}

struct Options {
  bool switchUser = false;
  uid_t uid = 0;
  gid_t gid = 0;
  bool untilDisplay = false;
  bool afterRequest = false;
  const char *out = nullptr;
  std::vector<char *> program;
};

Options ParseOptions(int argc, char **argv)
{
  Options options;
  int i = 1;
  for (; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--") {
      i++;
      break;
    }
    if (arg == "--user" && i + 1 < argc) {
      unsigned u, g;
      if (std::sscanf(argv[++i], "%u:%u", &u, &g) != 2) {
        std::fprintf(stderr, "first_use_trace: --user UID:GID\n");
        std::exit(2);
      }
      options.switchUser = true;
      options.uid = u;
      options.gid = g;
    } else if (arg == "--out" && i + 1 < argc) {
      options.out = argv[++i];
    } else if (arg == "--until-display") {
      options.untilDisplay = true;
    } else if (arg == "--after-request") {
      options.afterRequest = true;
    } else {
      std::fprintf(stderr, "usage: first_use_trace --out FILE [--user UID:GID] [--until-display] [--after-request] -- PROGRAM [ARG...]\n");
      std::exit(2);
    }
  }
  for (; i < argc; i++)
    options.program.push_back(argv[i]);
  if (!options.out) {
    std::fprintf(stderr, "first_use_trace: --out FILE is missing\n");
    std::exit(2);
  }
  if (options.program.empty()) {
    std::fprintf(stderr, "first_use_trace: no program\n");
    std::exit(2);
  }
  options.program.push_back(nullptr);
  return options;
}

[[noreturn]] void StartChild(const Options &options)
{
  // The tracer's rights are those this process has when it asks to be
  // traced: root's, so that the kernel honours the setuid bit and the file
  // capabilities of the program under trace.
  if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
    Die("PTRACE_TRACEME");
  if (options.switchUser) {
    if (setgroups(0, nullptr) != 0 || setresgid(options.gid, options.gid, options.gid) != 0 ||
        setresuid(options.uid, options.uid, options.uid) != 0)
      Die("switching user");
  }
  raise(SIGSTOP);
  execv(options.program[0], options.program.data());
  Die("exec");
}

} // namespace

int main(int argc, char **argv)
{
  Options options = ParseOptions(argc, argv);
  FILE *events = std::fopen(options.out, "w");
  if (!events)
    Die(options.out);
  pid_t child = fork();
  if (child < 0)
    Die("fork");
  if (child == 0) {
    std::fclose(events);
    StartChild(options);
  }

  int status;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
    Die("waiting for the child");
  long traceOptions = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK |
                      PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;
  if (ptrace(PTRACE_SETOPTIONS, child, nullptr, traceOptions) != 0)
    Die("PTRACE_SETOPTIONS");
  std::set<pid_t> live{child};
  std::set<pid_t> started{child};
  std::map<pid_t, long> refused;  // thread -> errno for the call it is in
  bool sawDisplay = false, sawFile = false, ending = false;
  bool requested = false;
  int exitCode = 0;
  ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);

  while (!live.empty()) {
    pid_t tid = waitpid(-1, &status, __WALL);
    if (tid < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      live.erase(tid);
      if (tid == child)
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      continue;
    }
    if (!WIFSTOPPED(status))
      continue;
    live.insert(tid);
    int signal = 0;
    int stop = WSTOPSIG(status);
    if (stop == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info{};
      if (ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof info, &info) <= 0)
        Die("PTRACE_GET_SYSCALL_INFO");
      if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
        std::uint64_t nr = info.entry.nr;
        const std::uint64_t *a = info.entry.args;
        std::string event, target;
        if (nr == SYS_open || nr == SYS_creat || nr == SYS_mkdir)
          event = nr == SYS_mkdir ? "mkdir" : "open", target = ReadString(tid, a[0]);
        else if (nr == SYS_openat || nr == SYS_openat2 || nr == SYS_mkdirat)
          event = nr == SYS_mkdirat ? "mkdir" : "open", target = ReadString(tid, a[1]);
        else if (nr == SYS_connect)
          event = "connect", target = SocketAddress(tid, a[1], a[2]);
        else if ((nr == SYS_write || nr == SYS_writev) && (a[0] == 1 || a[0] == 2))
          event = "write", target = std::to_string(a[0]);
        long refuse = 0;
        if (nr == SYS_ioperm || nr == SYS_iopl) {
          refuse = EPERM;
          requested = true;
        } else if (nr == SYS_capset) {
          requested = true;
        } else if (event == "open" && target == "/dev/port") {
          refuse = EACCES;
        }
        bool portTable = false;
        if (nr == SYS_open || nr == SYS_openat) {
          std::uint64_t flags = nr == SYS_open ? a[1] : a[2];
          portTable = target == "/proc/ioports" && (flags & (O_ACCMODE | O_CREAT | O_TRUNC)) == O_RDONLY;
        }
        bool judged = requested || !options.afterRequest;
        if (judged && !event.empty() && !LoaderFile(target) && target != "/dev/port" && !portTable) {
          std::fprintf(events, "%s %s%s\n", event.c_str(), target.c_str(), Credentials(tid).c_str());
          if (event == "connect" && target.find("/tmp/.X11-unix/X") != std::string::npos)
            sawDisplay = true;
          if (event == "open")
            sawFile = true;
        }
        if (refuse) {
          user_regs_struct regs;
          ptrace(PTRACE_GETREGS, tid, nullptr, &regs);
          regs.orig_rax = static_cast<unsigned long long>(-1);
          ptrace(PTRACE_SETREGS, tid, nullptr, &regs);
          refused[tid] = refuse;
        }
        if (options.untilDisplay && sawDisplay && sawFile && !ending) {
          // Seen what was asked for: the window program would run on.
          ending = true;
          for (pid_t t : live)
            kill(t, SIGKILL);
        }
      } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
        auto pending = refused.find(tid);
        if (pending != refused.end()) {
          user_regs_struct regs;
          ptrace(PTRACE_GETREGS, tid, nullptr, &regs);
          regs.rax = static_cast<unsigned long long>(-pending->second);
          ptrace(PTRACE_SETREGS, tid, nullptr, &regs);
          refused.erase(pending);
        }
      }
    } else if (stop == SIGTRAP && (status >> 16) != 0) {
      // clone, fork, vfork or exec event: the new thread reports by itself.
    } else if (stop == SIGSTOP && !started.count(tid)) {
      started.insert(tid);  // a new thread's or child's first stop
    } else {
      signal = stop;
    }
    started.insert(tid);
    ptrace(PTRACE_SYSCALL, tid, nullptr, signal);
  }
  std::fclose(events);
  if (options.untilDisplay && !(sawDisplay && sawFile)) {
    std::fprintf(stderr, "first_use_trace: the program ended before it connected to an X server and opened a file\n");
    return 2;
  }
  return options.untilDisplay ? 0 : exitCode;
}
