// paired_time RUNS A [ARG...] --vs B [ARG...]: whole-process wall time of two
// commands, run in pairs (A then B, B then A, alternately) so that a drift of
// the machine's speed during the run falls on both alike.
//
// Prints one line: the median wall time of A and of B in microseconds, then
// the median, smallest and largest of the RUNS pairwise ratios A/B.
// Standard output and error go to /dev/null; each command must exit with the
// same status every time (the status of its first warm-up run).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

struct Command {
  char **argv;
  int status = -1;  // expected wait status, from the first run
};

double NowUs()
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double RunOnce(Command &command)
{
  double start = NowUs();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(command.argv[0], command.argv);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double elapsed = NowUs() - start;
  if (command.status < 0)
    command.status = status;
  if (status != command.status || (WIFEXITED(status) && WEXITSTATUS(status) == 127)) {
    std::fprintf(stderr, "paired_time: %s ended with wait status %#x, first %#x\n",
                 command.argv[0], status, command.status);
    std::exit(1);
  }
  return elapsed;
}

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
  int split = 0;
  for (int i = 2; i < argc; i++)
    if (std::strcmp(argv[i], "--vs") == 0)
      split = i;
  int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  if (runs < 1 || split < 3 || split == argc - 1) {
    std::fprintf(stderr, "usage: paired_time RUNS A [ARG...] --vs B [ARG...]\n");
    return 2;
  }
  argv[split] = nullptr;
  Command a{argv + 2};
  Command b{argv + split + 1};
  for (int i = 0; i < 3; i++) {
    RunOnce(a);
    RunOnce(b);
  }
  std::vector<double> ta, tb, ratios;
  for (int i = 0; i < runs; i++) {
    double x, y;
    if (i % 2 == 0) {
      x = RunOnce(a);
      y = RunOnce(b);
    } else {
      y = RunOnce(b);
      x = RunOnce(a);
    }
    ta.push_back(x);
    tb.push_back(y);
    ratios.push_back(x / y);
  }
  auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf("%.0f %.0f %.3f %.3f %.3f\n", Median(ta), Median(tb), Median(ratios), *lo, *hi);
  return 0;
}
