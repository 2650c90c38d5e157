// spawn_time RUNS COMMAND [ARG...]: starts the command RUNS times (after a
// few warm-up runs), standard output and error to /dev/null, and prints the
// median, 10th and 90th percentile of its wall time in microseconds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

static double NowUs()
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static double RunOnce(char **argv)
{
  double start = NowUs();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status;
  waitpid(pid, &status, 0);
  double elapsed = NowUs() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "spawn_time: %s did not exit with status 0\n", argv[0]);
    std::exit(1);
  }
  return elapsed;
}

int main(int argc, char **argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: spawn_time RUNS COMMAND [ARG...]\n");
    return 2;
  }
  int runs = std::atoi(argv[1]);
  for (int i = 0; i < 3; i++)
    RunOnce(argv + 2);
  std::vector<double> times;
  for (int i = 0; i < runs; i++)
    times.push_back(RunOnce(argv + 2));
  std::sort(times.begin(), times.end());
  auto at = [&](double q) { return times[static_cast<std::size_t>(q * (times.size() - 1) + 0.5)]; };
  std::printf("%.0f %.0f %.0f\n", at(0.5), at(0.1), at(0.9));
  return 0;
}
