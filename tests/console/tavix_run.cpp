/*
 * Runs the console program in a child process under the chip simulator and gathers what it left
 * behind. RunTavix puts the scenario, trace and both outputs in a temporary folder, forks, sets up
 * the child's descriptors, signals and environment, and reads the files back once the child has
 * ended. The folder goes away when RunTavix returns, so the Outcome holds copies.
 */
#include "tavix_run.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Returns an empty string for a file that cannot be opened, so a missing trace looks like an empty
// one.
std::string ReadFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TempDir::TempDir()
{
  char name[] = "/tmp/tavix-console-XXXXXX";
  path_ = mkdtemp(name);
}

TempDir::~TempDir()
{
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}


Outcome RunTavix(const std::string &scenarioText, const std::vector<std::string> &env,
                 const std::vector<std::string> &args, const std::string &scenarioFile, Stdout where)
{
  TempDir dir;
  std::string scenario = scenarioFile;
  if (scenario.empty()) {
    scenario = dir.path() + "/board.scn";
    std::ofstream(scenario) << scenarioText;
  }
  std::string tracePath = dir.path() + "/trace", outPath = dir.path() + "/out", errPath = dir.path() + "/err";
  std::vector<std::string> argv = {CHIPSIM_PATH, "--scenario", scenario, "--trace", tracePath, "--"};
  if (where == Stdout::Closed) {
    // Closed by a shell in front of tavix, so that no file chipsim opens
    // takes the free descriptor.
    argv.insert(argv.end(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-"});
  }
  argv.push_back(TAVIX_PATH);
  argv.insert(argv.end(), args.begin(), args.end());

  pid_t pid = fork();
  if (pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (where == Stdout::DevFull)
      out = open("/dev/full", O_WRONLY);
    if (where == Stdout::GonePipe || where == Stdout::GonePipeSigpipeIgnored) {
      int ends[2];
      if (pipe(ends) != 0)
        _exit(126);
      // With the read end closed before the exec, no reader remains and writes to the pipe fail.
      close(ends[0]);
      out = ends[1];
    }
    // An ignored signal stays ignored across execve, so the programs started here inherit this
    // choice.
    signal(SIGPIPE, where == Stdout::GonePipeSigpipeIgnored ? SIG_IGN : SIG_DFL);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char *> cargv, cenv;
    for (auto &a : argv)
      cargv.push_back(const_cast<char *>(a.c_str()));
    cargv.push_back(nullptr);
    for (auto &e : env)
      cenv.push_back(const_cast<char *>(e.c_str()));
    // The chip lock of this run, away from the machine's readers.
    std::string lockDir = "TAVIX_LOCK_DIR=" + dir.path();
    cenv.push_back(const_cast<char *>(lockDir.c_str()));
    cenv.push_back(nullptr);
    execve(cargv[0], cargv.data(), cenv.data());
    _exit(127);
  }
  Outcome run;
  int status;
  waitpid(pid, &status, 0);
  // Death by a signal maps to 128 plus its number, as in a shell: SIGPIPE, 13, gives 141.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  std::istringstream trace(ReadFile(tracePath));
  for (std::string line; std::getline(trace, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    // Drop the time, process and thread columns.
    std::size_t at = line.find(' ');
    at = line.find(' ', at + 1);
    at = line.find(' ', at + 1);
    // Keeps what follows the third space, such as "in 0x296 0x28".
    run.trace.push_back(line.substr(at + 1));
  }
  return run;
}
