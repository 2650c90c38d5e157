// Byte-exact reports and port sequences of the real tavix binary, run
// unchanged under chipsim against the emulated chip.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

std::string ReadFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TempDir {
public:
  TempDir()
  {
    char name[] = "/tmp/tavix-console-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string &path() const { return path_; }

private:
  std::string path_;
};

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<std::string> trace;  // "in 0x296 0x28" ..., request lines, no notes
};

// Where tavix's standard output goes.
enum class Stdout {
  File,                // a file the test reads back
  DevFull,             // /dev/full: every write fails with ENOSPC
  Closed,              // no descriptor 1 at all
  GonePipe,            // a pipe whose reader has gone, SIGPIPE as inherited
  GonePipeSigpipeIgnored,
};

// Runs tavix under chipsim with exactly the environment given.
Outcome RunTavix(const std::string &scenarioText, const std::vector<std::string> &env = {"LC_ALL=C"},
             const std::vector<std::string> &args = {}, const std::string &scenarioFile = "",
             Stdout where = Stdout::File)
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
      close(ends[0]);
      out = ends[1];
    }
    signal(SIGPIPE, where == Stdout::GonePipeSigpipeIgnored ? SIG_IGN : SIG_DFL);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char *> cargv, cenv;
    for (auto &a : argv)
      cargv.push_back(const_cast<char *>(a.c_str()));
    cargv.push_back(nullptr);
    for (auto &e : env)
      cenv.push_back(const_cast<char *>(e.c_str()));
    cenv.push_back(nullptr);
    execve(cargv[0], cargv.data(), cenv.data());
    _exit(127);
  }
  Outcome run;
  int status;
  waitpid(pid, &status, 0);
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
    run.trace.push_back(line.substr(at + 1));
  }
  return run;
}

// The expected texts below show the degree sign as "°" (UTF-8 in this
// source); the console writes byte 0xF8 outside UTF-8 locales.
std::string InCodePage(std::string text)
{
  for (std::size_t at; (at = text.find("\xC2\xB0")) != std::string::npos;)
    text.replace(at, 2, "\xF8");
  return text;
}

// Port sequences, built from the register exchanges the console performs.
using Trace = std::vector<std::string>;

std::string Hex(unsigned v, int width)
{
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", width, v);
  return text;
}
std::string In(unsigned port, unsigned v) { return "in " + Hex(port, 3) + " " + Hex(v, 2); }
std::string Out(unsigned port, unsigned v) { return "out " + Hex(port, 3) + " " + Hex(v, 2); }

Trace operator+(Trace a, const Trace &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Trace kRequest = {"ioperm 0x290 7 1"};
Trace Probe(unsigned data, unsigned index) { return {Out(0x295, 0x20), In(0x296, data), In(0x295, index)}; }
Trace Read(unsigned reg, unsigned v) { return {Out(0x295, reg), In(0x296, v)}; }
Trace Write(unsigned reg, unsigned v) { return {Out(0x295, reg), Out(0x296, v)}; }

// Steps 4-7: the three fans (divisor register before each count) and the
// mainboard temperature.
Trace FansAndTemp1(unsigned div, unsigned fan1, unsigned fan2, unsigned div3, unsigned fan3, unsigned temp1)
{
  return Read(0x47, div) + Read(0x28, fan1) + Read(0x47, div) + Read(0x29, fan2) + Read(0x4B, div3) +
         Read(0x2A, fan3) + Read(0x27, temp1);
}
const Trace kWinbondFound = Write(0x4E, 0x80) + Read(0x4F, 0x5C) + Write(0x4E, 0x00) + Read(0x4F, 0xA3);
// One bank of the banked temperature sequence; a stopped sensor's
// temperature is not read.
Trace Bank(unsigned bank, unsigned config, unsigned temp = 0)
{
  Trace t = Write(0x4E, 0x80 | bank) + Read(0x52, config);
  return (config & 1) ? t : t + Read(0x50, temp);
}
const Trace kBankZero = Write(0x4E, 0x80);
Trace Rails(unsigned vcore, unsigned v33, unsigned v5, unsigned v12, unsigned vn12, unsigned vn5)
{
  return Read(0x20, vcore) + Read(0x22, v33) + Read(0x23, v5) + Read(0x24, v12) + Read(0x25, vn12) +
         Read(0x26, vn5);
}

const std::string kBanner = "LMxx/Winbond W83782d monitor\nVersion 0.05 (Apr 18 2004)\n\n";
const std::string kFans = "\tChassis fan\t:\t4500\tRPM\n"
                          "\tCPU fan\t\t:\t3000\tRPM\n"
                          "\tPower fan\t:\t2700\tRPM\n";
const std::string kRailText = "\n\tVcore voltage\t:  1.70 V\n"
                              "\t+3.3V voltage\t:  3.30 V\n"
                              "\t+5V   voltage\t:  5.01 V\n"
                              "\t+12V  voltage\t: 12.02 V\n"
                              "\t-12V  voltage\t:-12.01 V\n"
                              "\t-5V   voltage\t: -5.01 V\n";
const Trace kRails = Rails(106, 206, 189, 197, 213, 207);
const Trace kFansTemp40 = FansAndTemp1(0x50, 150, 225, 0x40, 250, 40);

// A board like the shipped W83782D one, with `extra` lines overriding.
std::string Board(const std::string &extra)
{
  return ReadFile(SCENARIO_DIR "/w83782d.scn") + extra;
}

struct Case {
  const char *name;
  std::string scenario;      // text of the scenario, or
  const char *shippedFile;   // a shipped scenario file
  std::string report;        // with ° for the degree sign
  Trace trace;
};

std::vector<Case> Cases()
{
  return {
      {"shipped W83782D, both processor sensors running", "", "w83782d.scn",
       kBanner + kFans + "\n\tMB temperature\t: 40°C/104°F\n"
                         "\tCPU0 temp.\t: 45°C/113°F\n"
                         "\tCPU1 temp.\t: 47°C/116°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + kFansTemp40 + kWinbondFound + Bank(1, 0, 45) + Bank(2, 0, 47) + kBankZero +
           kRails},
      {"shipped W83782D with the second sensor stopped", "", "cpu1-stopped.scn",
       kBanner + kFans + "\n\tMB temperature\t: 40°C/104°F\n"
                         "\tCPU0 temp.\t: 45°C/113°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + kFansTemp40 + kWinbondFound + Bank(1, 0, 45) + Bank(2, 1) + kBankZero +
           kRails},
      {"first sensor stopped only", Board("reg 1:0x52 0x01\n"), nullptr,
       kBanner + kFans + "\n\tMB temperature\t: 40°C/104°F\n"
                         "\tCPU1 temp.\t: 47°C/116°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + kFansTemp40 + kWinbondFound + Bank(1, 1) + Bank(2, 0, 47) + kBankZero +
           kRails},
      {"shipped W83782D with both sensors stopped", "", "stopped.scn",
       kBanner + kFans + "\n\tMB temperature\t: 40°C/104°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + kFansTemp40 + kWinbondFound + Bank(1, 1) + Bank(2, 1) + kBankZero + kRails},
      {"only bit 0 of the configuration stops a sensor", Board("reg 1:0x52 0xFE\nreg 2:0x52 0x03\n"), nullptr,
       kBanner + kFans + "\n\tMB temperature\t: 40°C/104°F\n"
                         "\tCPU0 temp.\t: 45°C/113°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + kFansTemp40 + kWinbondFound + Bank(1, 0xFE, 45) + Bank(2, 3) + kBankZero +
           kRails},
      {"chip ID 0x21 keeps the default rail factors in the console", "", "chipid21.scn",
       kBanner + kFans + "\n\tMB temperature\t: 38°C/100°F\n"
                         "\tCPU0 temp.\t: 44°C/111°F\n"
                         "\tCPU1 temp.\t: 46°C/114°F\n"
                         "\n\tVcore voltage\t:  1.74 V\n"
                         "\t+3.3V voltage\t:  3.30 V\n"
                         "\t+5V   voltage\t:  4.98 V\n"
                         "\t+12V  voltage\t: 12.02 V\n"
                         "\t-12V  voltage\t: -1.97 V\n"
                         "\t-5V   voltage\t: -1.40 V\n",
       kRequest + Probe(109, 0x20) + FansAndTemp1(0x50, 150, 225, 0x40, 250, 38) + kWinbondFound + Bank(1, 0, 44) +
           Bank(2, 0, 46) + kBankZero + Rails(109, 206, 188, 197, 35, 58)},
      {"negative processor temperatures, unsigned mainboard temperature",
       Board("reg 0x27 0xF0\nreg 1:0x50 0xF6\nreg 2:0x50 -128\n"), nullptr,
       kBanner + kFans + "\n\tMB temperature\t:240°C/464°F\n"
                         "\tCPU0 temp.\t:-10°C/ 14°F\n"
                         "\tCPU1 temp.\t:-128°C/-198°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + FansAndTemp1(0x50, 150, 225, 0x40, 250, 0xF0) + kWinbondFound +
           Bank(1, 0, 0xF6) + Bank(2, 0, 0x80) + kBankZero + kRails},
      {"temperatures around the truncating Fahrenheit conversion",
       Board("reg 0x27 0\nreg 1:0x50 -1\nreg 2:0x50 -18\n"), nullptr,
       kBanner + kFans + "\n\tMB temperature\t:  0°C/ 32°F\n"
                         "\tCPU0 temp.\t: -1°C/ 31°F\n"
                         "\tCPU1 temp.\t:-18°C/  0°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + FansAndTemp1(0x50, 150, 225, 0x40, 250, 0) + kWinbondFound +
           Bank(1, 0, 0xFF) + Bank(2, 0, 0xEE) + kBankZero + kRails},
      {"all fans at 255 leave no fan line", Board("reg 0x28 255\nreg 0x29 255\nreg 0x2A 255\n"), nullptr,
       kBanner + "\n\tMB temperature\t: 40°C/104°F\n"
                 "\tCPU0 temp.\t: 45°C/113°F\n"
                 "\tCPU1 temp.\t: 47°C/116°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + FansAndTemp1(0x50, 255, 255, 0x40, 255, 40) + kWinbondFound +
           Bank(1, 0, 45) + Bank(2, 0, 47) + kBankZero + kRails},
      {"a fan count of 0 is no reading either", Board("reg 0x28 0\nreg 0x2A 0\n"), nullptr,
       kBanner + "\tCPU fan\t\t:\t3000\tRPM\n"
                 "\n\tMB temperature\t: 40°C/104°F\n"
                 "\tCPU0 temp.\t: 45°C/113°F\n"
                 "\tCPU1 temp.\t: 47°C/116°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + FansAndTemp1(0x50, 0, 225, 0x40, 0, 40) + kWinbondFound + Bank(1, 0, 45) +
           Bank(2, 0, 47) + kBankZero + kRails},
      {"each fan takes its own divisor bits",
       Board("reg 0x47 0xB0\nreg 0x4B 0xFF\nreg 0x28 254\nreg 0x29 1\nreg 0x2A 100\n"), nullptr,
       kBanner + "\tChassis fan\t:\t664\tRPM\n"
                 "\tCPU fan\t\t:\t337500\tRPM\n"
                 "\tPower fan\t:\t1687\tRPM\n"
                 "\n\tMB temperature\t: 40°C/104°F\n"
                 "\tCPU0 temp.\t: 45°C/113°F\n"
                 "\tCPU1 temp.\t: 47°C/116°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + FansAndTemp1(0xB0, 254, 1, 0xFF, 100, 40) + kWinbondFound + Bank(1, 0, 45) +
           Bank(2, 0, 47) + kBankZero + kRails},
      {"shipped LM78: no vendor ID, no processor lines", "", "lm78.scn",
       kBanner + "\tChassis fan\t:\t4218\tRPM\n"
                 "\tCPU fan\t\t:\t5000\tRPM\n"
                 "\n\tMB temperature\t: 35°C/ 95°F\n"
                 "\n\tVcore voltage\t:  2.00 V\n"
                 "\t+3.3V voltage\t:  3.31 V\n"
                 "\t+5V   voltage\t:  4.98 V\n"
                 "\t+12V  voltage\t: 11.89 V\n"
                 "\t-12V  voltage\t:-11.90 V\n"
                 "\t-5V   voltage\t: -5.06 V\n",
       kRequest + Probe(125, 0x20) + FansAndTemp1(0x50, 160, 135, 0x40, 255, 35) + Write(0x4E, 0x80) +
           Read(0x4F, 0x00) + Rails(125, 207, 188, 195, 211, 209)},
      {"vendor high byte right, low byte wrong: read as an LM78", Board("vendor 0x5C 0x12\n"), nullptr,
       kBanner + kFans + "\n\tMB temperature\t: 40°C/104°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + kFansTemp40 + Write(0x4E, 0x80) + Read(0x4F, 0x5C) + Write(0x4E, 0x00) +
           Read(0x4F, 0x12) + kRails},
      {"vendor bytes swapped: stops at the high byte", Board("vendor 0xA3 0x5C\n"), nullptr,
       kBanner + kFans + "\n\tMB temperature\t: 40°C/104°F\n" + kRailText,
       kRequest + Probe(106, 0x20) + kFansTemp40 + Write(0x4E, 0x80) + Read(0x4F, 0xA3) + kRails},
      {"no chip: banner and error line, nothing after the presence test", "", "absent.scn",
       kBanner + "\nERROR: Cannot find an LMxx/Winbond\tat\tport 0x290\n", kRequest + Probe(0xFF, 0xFF)},
  };
}

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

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
  char *env[] = {const_cast<char *>("LC_ALL=C"), nullptr};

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

TEST(ConsoleProgram, ArgumentsAndEnvironmentChangeNothing)
{
  const std::string file = SCENARIO_DIR "/w83782d.scn";
  Outcome plain = RunTavix("", {"LC_ALL=C"}, {}, file);
  Outcome odd = RunTavix("", {"LC_ALL=C", "TAVIX=1", "PORT=0x300", "LM_BASE=0x300"}, {"--help", "-p", "0x300"}, file);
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
