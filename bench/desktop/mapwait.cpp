// mapwait: starts a program and prints, in milliseconds, how long it took
// until the X server mapped its first top-level window (the first MapNotify
// of a child of the root that is no override-redirect pop-up). The program is
// then ended with SIGTERM unless --keep is given, in which case its process
// id is printed after the time and it is left running. The program runs in
// a process group of its own, whose id is its process id.
//
//   mapwait [--keep] [--timeout SECONDS] -- PROGRAM [ARG...]
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
  bool keep = false;
  double timeout = 30;
  int i = 1;
  for (; i < argc; i++) {
    if (!std::strcmp(argv[i], "--keep"))
      keep = true;
    else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc)
      timeout = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--")) {
      i++;
      break;
    } else
      break;
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: mapwait [--keep] [--timeout SECONDS] -- PROGRAM [ARG...]\n");
    return 2;
  }

  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "mapwait: cannot open the display\n");
    return 2;
  }
  Window root = DefaultRootWindow(display);
  // Top-level windows are children of the root: their maps reach the root's
  // substructure listeners.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid > 0)
    setpgid(pid, pid);
  if (pid == 0) {
    // A process group of its own, so that the program and whatever it
    // starts end together.
    setpgid(0, 0);
    close(ConnectionNumber(display));
    execvp(argv[i], argv + i);
    std::perror("mapwait: exec");
    _exit(127);
  }

  int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display)) {
      XEvent ev;
      XNextEvent(display, &ev);
      if (ev.type == MapNotify && ev.xmap.event == root && !ev.xmap.override_redirect) {
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (keep) {
          std::printf("%.1f %d\n", ms, (int)pid);
          return 0;
        }
        std::printf("%.1f\n", ms);
        kill(-pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
      }
    }
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (waited > timeout || waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "mapwait: no window mapped\n");
      kill(-pid, SIGTERM);
      return 1;
    }
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 50);
  }
}
