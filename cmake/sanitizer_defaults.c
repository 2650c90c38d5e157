/* Built into every program and test of the sanitizer build (TAVIX_SANITIZE).
 *
 * The sanitizers' own SIGSEGV handler is off: a program that is meant to die
 * by SIGSEGV (a port outside its grant, an instruction chipsim does not
 * emulate) dies by it as in the normal build instead of ending with status 1
 * after a report. Any other fault still ends the program, and every test
 * that did not expect it fails.
 *
 * LeakSanitizer stops the world at exit through ptrace, which a traced
 * process cannot: the programs that run under chipsim or a test's tracer
 * would end with LeakSanitizer's fatal error instead of their own status. So
 * leak detection is off in a process that is traced when it starts, and on
 * everywhere else (chipsim itself, every test driver). A traced process
 * still gets every AddressSanitizer and UndefinedBehaviorSanitizer check.
 *
 * This runs while AddressSanitizer starts, before its interceptors of the C
 * library's functions are ready, so the status file is read with raw system
 * calls and searched by hand. */
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

static int Traced(void)
{
  static char status[4096];
  long fd = syscall(SYS_openat, AT_FDCWD, "/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  long n = syscall(SYS_read, fd, status, sizeof status - 1);
  syscall(SYS_close, fd);
  if (n <= 0)
    return 0;
  status[n] = '\0';
  static const char key[] = "\nTracerPid:";
  for (const char *p = status; *p; p++) {
    int i = 0;
    while (key[i] && p[i] == key[i])
      i++;
    if (key[i] == '\0') {
      p += i;
      while (*p == ' ' || *p == '\t')
        p++;
      return *p != '0';
    }
  }
  return 0;
}

const char *__asan_default_options(void)
{
  return Traced() ? "handle_segv=0:detect_leaks=0" : "handle_segv=0";
}

const char *__ubsan_default_options(void)
{
  return "handle_segv=0:print_stacktrace=1";
}

/* Fontconfig's patterns and configuration, which the toolkit's font cache
 * keeps for the life of the process and nothing frees at exit. The window
 * layer calls no fontconfig function itself. */
const char *__lsan_default_suppressions(void)
{
  return "leak:libfontconfig.so\n";
}
