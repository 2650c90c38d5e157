// Byte-exact reports and port sequences of the real tavix binary, run
// unchanged under chipsim against the emulated chip.
#include "report_cases.h"
#include "tavix_run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

class ConsoleReport : public ::testing::TestWithParam<Case> {};

TEST_P(ConsoleReport, ReportAndPortSequence)
{
  const Case &c = GetParam();
  std::string file = c.shippedFile ? std::string(SCENARIO_DIR "/") + c.shippedFile : "";
  Outcome run = RunTavix(c.scenario, {"LC_ALL=C"}, {}, file);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, InCodePage(c.report));
  EXPECT_EQ(run.trace, c.trace);
}

INSTANTIATE_TEST_SUITE_P(Boards, ConsoleReport, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           std::string name;
                           for (const char *p = info.param.name; *p; p++)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(ConsoleEncoding, DegreeSignFollowsTheConsoleCharacterSet)
{
  const std::string utf8 = kBanner + kFans + "\n\tMB temperature\t: 40°C/104°F\n"
                                            "\tCPU0 temp.\t: 45°C/113°F\n"
                                            "\tCPU1 temp.\t: 47°C/116°F\n" + kRailText;
  struct Locale {
    std::vector<std::string> env;
    bool utf8;
  };
  const Locale locales[] = {
      {{}, false},
      {{"LC_ALL=C"}, false},
      {{"LC_ALL=POSIX"}, false},
      {{"LC_ALL=C.UTF-8"}, true},
      {{"LANG=C.UTF-8"}, true},
      {{"LC_CTYPE=C.UTF-8"}, true},
      {{"LANG=C.UTF-8", "LC_CTYPE=C"}, false},
      {{"LC_ALL=C", "LC_CTYPE=C.UTF-8"}, false},
      {{"LC_MESSAGES=C.UTF-8", "LC_NUMERIC=C.UTF-8"}, false},
      {{"LC_ALL=xx_NO.SUCH-LOCALE"}, false},
      // A UTF-8 locale that is not installed: the codeset its name states.
      {{"LANG=C.UTF-8", "LOCPATH=/nonexistent"}, true},
      {{"LANG=xx_NO.UTF-8"}, true},
      {{"LC_ALL=xx_NO.utf8"}, true},
      {{"LC_CTYPE=xx_NO.UTF-8@euro"}, true},
      {{"LANG=C", "LC_CTYPE=xx_NO.UTF-8"}, true},
      {{"LANG=xx_NO.UTF-8", "LC_CTYPE=C"}, false},
      {{"LANG=xx_NO.UTF-8", "LC_CTYPE=POSIX"}, false},
      {{"LC_ALL=C", "LC_CTYPE=xx_NO.UTF-8"}, false},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=xx_NO.UTF-8"}, true},
      {{"LC_ALL=xx_NO.ISO-8859-1", "LANG=C.UTF-8"}, false},
      {{"LC_ALL=xx_NO.UTF-16"}, false},
      {{"LANG=POSIX"}, false},
  };
  for (const Locale &l : locales) {
    std::string label;
    for (auto &e : l.env)
      label += e + " ";
    Outcome run = RunTavix("", l.env, {}, SCENARIO_DIR "/w83782d.scn");
    EXPECT_EQ(run.status, 0) << label;
    EXPECT_EQ(run.out, l.utf8 ? utf8 : InCodePage(utf8)) << label;
  }
}

// A report that does not reach its reader is no success; the no-chip
// report that does is one.
TEST(ConsoleOutput, WriteErrorsAreReported)
{
  const std::string w83782d = SCENARIO_DIR "/w83782d.scn", absent = SCENARIO_DIR "/absent.scn";
  struct Case {
    const char *name;
    const std::string &scenario;
    Stdout where;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"report to /dev/full", w83782d, Stdout::DevFull, 1, "tavix: cannot write the report: No space left on device\n"},
      {"no-chip report to /dev/full", absent, Stdout::DevFull, 1,
       "tavix: cannot write the report: No space left on device\n"},
      {"stdout closed", w83782d, Stdout::Closed, 1, "tavix: cannot write the report: Bad file descriptor\n"},
      // A reader that has gone ends the program quietly, as it ends any
      // filter: by SIGPIPE, or with EPIPE when that signal is ignored.
      {"reader gone", w83782d, Stdout::GonePipe, 128 + SIGPIPE, ""},
      {"reader gone, SIGPIPE ignored", w83782d, Stdout::GonePipeSigpipeIgnored, 1, ""},
      {"no-chip report written", absent, Stdout::File, 0, ""},
  };
  for (const Case &c : cases) {
    Outcome run = RunTavix("", {"LC_ALL=C"}, {}, c.scenario, c.where);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
  }
}

// tavix without the right to the ports (as nobody when the test runs as
// root), both output streams on one terminal or on one pipe.
std::string RunDenied(bool onTerminal)
{
  std::vector<std::string> argv = {TAVIX_PATH};
  if (geteuid() == 0)
    argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
            "--inh-caps=-all", "--bounding-set=-all", TAVIX_PATH};
  std::vector<char *> cargv;
  for (auto &a : argv)
    cargv.push_back(const_cast<char *>(a.c_str()));
  cargv.push_back(nullptr);
  // The chip lock of this run, away from the machine's readers, in a folder
  // that nobody can use as well.
  TempDir lockDir;
  chmod(lockDir.path().c_str(), 01777);
  std::string lockEnv = "TAVIX_LOCK_DIR=" + lockDir.path();
  char *env[] = {const_cast<char *>("LC_ALL=C"), const_cast<char *>(lockEnv.c_str()), nullptr};

  int fd = -1;
  pid_t pid;
  if (onTerminal) {
    struct termios raw {};
    cfmakeraw(&raw);  // no CR before each newline
    pid = forkpty(&fd, nullptr, &raw, nullptr);
  } else {
    int ends[2];
    if (pipe(ends) != 0)
      return "pipe failed";
    pid = fork();
    if (pid == 0) {
      dup2(ends[1], 1);
      dup2(ends[1], 2);
    }
    close(ends[1]);
    fd = ends[0];
  }
  if (pid == 0) {
    execve(cargv[0], cargv.data(), env);
    _exit(127);
  }
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      break;  // a terminal's master reads EIO once the program has gone
    text.append(buffer, (size_t)n);
  }
  close(fd);
  int status;
  waitpid(pid, &status, 0);
  return text;
}

TEST(ConsoleOutput, OnePipeKeepsTheOrderOfATerminal)
{
  std::string terminal = RunDenied(true);
  EXPECT_NE(terminal.find("tavix: no access to I/O ports 0x290-0x296: "), std::string::npos) << terminal;
  EXPECT_NE(terminal.find(kBanner), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("\nERROR: Cannot find an LMxx/Winbond\tat\tport 0x290\n"), std::string::npos) << terminal;
  EXPECT_EQ(RunDenied(false), terminal);
}

// The options of the machine-readable outputs are tested with them; no
// variable of the environment changes the report or the ports.
TEST(ConsoleProgram, EnvironmentChangesNothing)
{
  const std::string file = SCENARIO_DIR "/w83782d.scn";
  Outcome plain = RunTavix("", {"LC_ALL=C"}, {}, file);
  Outcome odd = RunTavix("", {"LC_ALL=C", "TAVIX=1", "PORT=0x300", "LM_BASE=0x300", "POSIXLY_CORRECT=1"}, {}, file);
  EXPECT_EQ(odd.status, 0);
  EXPECT_EQ(odd.out, plain.out);
  EXPECT_EQ(odd.trace, plain.trace);
}

TEST(ConsoleProgram, CarriesTheModuleDescription)
{
  std::string bin = ReadFile(TAVIX_PATH);
  EXPECT_NE(bin.find(std::string("Fan/temp/voltage monitor for TAVIX mainboards") + '\0'), std::string::npos);
}

} // namespace
