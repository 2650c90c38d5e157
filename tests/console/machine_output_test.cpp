// tavix --json and --prometheus on the boards of the report test: byte-exact
// output, exit status, and a port sequence that is the report's own plus the
// chip-ID read right after a successful identification. Then the command
// line: help, version and every kind of bad option.
#include "report_cases.h"
#include "tavix_run.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// INT_MIN cannot be mistaken for a reading, whereas 0 and negative temperatures are real values in
// the table below.
const int NO_VALUE = INT_MIN;  // null in JSON, no sample in the metrics

// What a board's pass yields, computed by hand from its scenario.
struct Expected {
  // Matched by its text against Case::name, so renaming a report case means renaming it here too.
  const char *board;   // the name of the report case
  const char *kind;    // "W83782D", "LM78", or nullptr without a chip
  int chipId;          // register 0x58, Winbond only
  int rpm[3];          // NO_VALUE for no reading
  int divisor[3];
  int celsius[3];      // NO_VALUE where the window shows "n/a"
  // Kept as text so that the digits are compared exactly, with no rounding in the test itself.
  // Null without a chip.
  const char *const *volts;  // six rails, as written
};

// Trailing zeros are dropped, so the number of decimals varies: "5.0085" here, but plain "2" in
// the LM78 table.
const char *const kShippedVolts[6] = {"1.696", "3.296", "5.0085", "12.017", "-12.0132", "-5.0094"};
// The window's factors for chip ID 0x21: -0.3438 and -0.0858.
const char *const kId21Volts[6] = {"1.744", "3.296", "4.982", "12.017", "-12.033", "-4.9764"};
const char *const kLm78Volts[6] = {"2", "3.312", "4.982", "11.895", "-11.9004", "-5.0578"};
// A zero on a negative rail is written 0, not -0.
const char *const kEdgeVolts[6] = {"1.696", "3.296", "5.0085", "12.017", "0", "-5.0094"};

// One row for each report case, in no required order. In the row without a chip the arrays are
// zero, not NO_VALUE, and volts is null, so Json and Metrics must look at kind before they touch
// the readings. The LM78 rows carry chip ID 0, which neither of them prints.
const Expected kExpected[] = {
    {"shipped W83782D, both processor sensors running", "W83782D", 0x30, {4500, 3000, 2700}, {2, 2, 2},
     {40, 45, 47}, kShippedVolts},
    {"shipped W83782D with the second sensor stopped", "W83782D", 0x30, {4500, 3000, 2700}, {2, 2, 2},
     {40, 45, NO_VALUE}, kShippedVolts},
    {"first sensor stopped only", "W83782D", 0x30, {4500, 3000, 2700}, {2, 2, 2}, {40, NO_VALUE, 47},
     kShippedVolts},
    {"shipped W83782D with both sensors stopped", "W83782D", 0x30, {4500, 3000, 2700}, {2, 2, 2},
     {40, NO_VALUE, NO_VALUE}, kShippedVolts},
    {"only bit 0 of the configuration stops a sensor", "W83782D", 0x30, {4500, 3000, 2700}, {2, 2, 2},
     {40, 45, NO_VALUE}, kShippedVolts},
    {"chip ID 0x21 keeps the default rail factors in the console", "W83782D", 0x21, {4500, 3000, 2700},
     {2, 2, 2}, {38, 44, 46}, kId21Volts},
    // The mainboard sensor is unsigned; the second processor sensor below
    // zero is no reading, the first is shown.
    {"negative processor temperatures, unsigned mainboard temperature", "W83782D", 0x30, {4500, 3000, 2700},
     {2, 2, 2}, {240, -10, NO_VALUE}, kShippedVolts},
    {"temperatures around the truncating Fahrenheit conversion", "W83782D", 0x30, {4500, 3000, 2700},
     {2, 2, 2}, {0, -1, NO_VALUE}, kShippedVolts},
    {"all fans at 255 leave no fan line", "W83782D", 0x30, {NO_VALUE, NO_VALUE, NO_VALUE}, {2, 2, 2},
     {40, 45, 47}, kShippedVolts},
    {"a fan count of 0 is no reading either", "W83782D", 0x30, {NO_VALUE, 3000, NO_VALUE}, {2, 2, 2},
     {40, 45, 47}, kShippedVolts},
    {"each fan takes its own divisor bits", "W83782D", 0x30, {664, 337500, 1687}, {8, 4, 8}, {40, 45, 47},
     kShippedVolts},
    {"shipped LM78: no vendor ID, no processor lines", "LM78", 0, {4218, 5000, NO_VALUE}, {2, 2, 2},
     {35, NO_VALUE, NO_VALUE}, kLm78Volts},
    {"vendor high byte right, low byte wrong: read as an LM78", "LM78", 0, {4500, 3000, 2700}, {2, 2, 2},
     {40, NO_VALUE, NO_VALUE}, kShippedVolts},
    {"vendor bytes swapped: stops at the high byte", "LM78", 0, {4500, 3000, 2700}, {2, 2, 2},
     {40, NO_VALUE, NO_VALUE}, kShippedVolts},
    {"no chip: banner and error line, nothing after the presence test", nullptr, 0, {}, {}, {}, nullptr},
};

// These names go by index with rpm, celsius and volts in Expected; reordering one means reordering
// the other.
const char *const kFanNames[3] = {"Chassis", "CPU", "Power"};
const char *const kTempNames[3] = {"Mainboard", "CPU1", "CPU2"};
const char *const kRailNames[6] = {"Vcore", "+3.3V", "+5V", "+12V", "-12V", "-5V"};
// The numbering jumps from in0 to in2, so a sensor name cannot be made from the loop index as it
// is for fans and temperatures.
const char *const kRailSensors[6] = {"in0", "in2", "in3", "in4", "in5", "in6"};

std::string Number(int v) { return v == NO_VALUE ? "null" : std::to_string(v); }

std::string Json(const Expected &e)
{
  // Has to return here: e.volts is null without a chip and the rails loop would read through it.
  if (!e.kind)
    return "{\n  \"chip\": null\n}\n";
  std::string chip = std::string("{\"kind\": \"") + e.kind + "\"";
  // Wrapped in std::string to compare the characters; two const char pointers would compare
  // addresses.
  if (std::string(e.kind) == "W83782D")
    chip += ", \"chip_id\": " + std::to_string(e.chipId);
  std::string text = "{\n  \"chip\": " + chip + "},\n  \"fans\": [\n";
  // A fan without a reading keeps its entry, with null for rpm and its divisor still given. JSON
  // allows no comma after the last element, hence i < 2 for three entries and i < 5 for the six
  // rails.
  for (int i = 0; i < 3; i++)
    text += std::string("    {\"name\": \"") + kFanNames[i] + "\", \"rpm\": " + Number(e.rpm[i]) +
            ", \"divisor\": " + std::to_string(e.divisor[i]) + "}" + (i < 2 ? "," : "") + "\n";
  text += "  ],\n  \"temperatures\": [\n";
  for (int i = 0; i < 3; i++)
    text += std::string("    {\"name\": \"") + kTempNames[i] + "\", \"celsius\": " + Number(e.celsius[i]) + "}" +
            (i < 2 ? "," : "") + "\n";
  text += "  ],\n  \"rails\": [\n";
  for (int i = 0; i < 6; i++)
    text += std::string("    {\"name\": \"") + kRailNames[i] + "\", \"volts\": " + e.volts[i] + "}" +
            (i < 5 ? "," : "") + "\n";
  return text + "  ]\n}\n";
}

// The duration cannot be known beforehand: it stands as DURATION here.
std::string Metrics(const Expected &e)
{
  std::string text = "# HELP tavix_chip_present Whether an LM78 or W83782D answered at port 0x290 (1) or not (0).\n"
                     "# TYPE tavix_chip_present gauge\n";
  text += std::string("tavix_chip_present ") + (e.kind ? "1" : "0") + "\n";
  if (e.kind) {
    std::string chip = std::string(e.kind) == "LM78" ? "lm78" : "w83782d";
    // Builds one sample line, such as tavix_fan_rpm{chip="w83782d",sensor="fan1",label="Chassis"}
    // 4500.
    auto sample = [&](const char *family, std::string sensor, const char *label, const std::string &value) {
      return std::string(family) + "{chip=\"" + chip + "\",sensor=\"" + sensor + "\",label=\"" + label + "\"} " +
             value + "\n";
    };
    // With no fan reading at all the whole family is left out, its HELP and TYPE lines included.
    // The temperature header below needs no such test, as each board with a chip has a mainboard
    // reading.
    if (e.rpm[0] != NO_VALUE || e.rpm[1] != NO_VALUE || e.rpm[2] != NO_VALUE)
      text += "# HELP tavix_fan_rpm Fan speed in revolutions per minute.\n# TYPE tavix_fan_rpm gauge\n";
    // The sensor number comes from the position, not from a running count: with rpm {NO_VALUE,
    // 3000, NO_VALUE} the one sample is fan2.
    for (int i = 0; i < 3; i++)
      if (e.rpm[i] != NO_VALUE)
        text += sample("tavix_fan_rpm", "fan" + std::to_string(i + 1), kFanNames[i], std::to_string(e.rpm[i]));
    text += "# HELP tavix_temp_celsius Temperature in degrees Celsius.\n# TYPE tavix_temp_celsius gauge\n";
    for (int i = 0; i < 3; i++)
      if (e.celsius[i] != NO_VALUE)
        text += sample("tavix_temp_celsius", "temp" + std::to_string(i + 1), kTempNames[i],
                       std::to_string(e.celsius[i]));
    text += "# HELP tavix_in_volts Supply voltage in volts.\n# TYPE tavix_in_volts gauge\n";
    for (int i = 0; i < 6; i++)
      text += sample("tavix_in_volts", kRailSensors[i], kRailNames[i], e.volts[i]);
  }
  // Outside the block above, so the duration is expected without a chip as well.
  text += "# HELP tavix_scrape_duration_seconds Time the reading pass at the chip took, in seconds.\n"
          "# TYPE tavix_scrape_duration_seconds gauge\n"
          "tavix_scrape_duration_seconds DURATION\n";
  return text;
}

std::string MaskDuration(const std::string &text)
{
  // Exactly six decimals are required: "0.012345" becomes DURATION, while "0.01" stays as it is
  // and fails the comparison. The HELP and TYPE lines have no number after the name and are left
  // alone, as is JSON text.
  static const std::regex duration("(tavix_scrape_duration_seconds) [0-9]+\\.[0-9]{6}\n");
  return std::regex_replace(text, duration, "$1 DURATION\n");
}

// The report's port sequence with the one read of the chip ID right after a
// successful Winbond identification, as the window reads it.
Trace WithChipIdRead(const Trace &report, const Expected &e)
{
  // An LM78 or an empty board gets no chip-ID read, so the report's sequence must come back
  // unchanged.
  if (!e.kind || std::string(e.kind) != "W83782D")
    return report;
  // Adding on the left avoids report.size() - kWinbondFound.size(), which is unsigned and would
  // wrap for a report shorter than the pattern.
  for (std::size_t at = 0; at + kWinbondFound.size() <= report.size(); at++) {
    if (Trace(report.begin() + at, report.begin() + at + kWinbondFound.size()) == kWinbondFound) {
      // The sequence is split after the first match: A, found, B becomes A, found, the read of
      // 0x58, B.
      Trace t(report.begin(), report.begin() + at + kWinbondFound.size());
      return t + Read(0x58, e.chipId) + Trace(report.begin() + at + kWinbondFound.size(), report.end());
    }
  }
  ADD_FAILURE() << "no successful identification in the report's sequence";
  return report;
}

// python3's json module reads the text as one JSON value.
bool PythonParses(const std::string &text)
{
  TempDir dir;
  std::string file = dir.path() + "/out.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Python opens it.
  std::ofstream(file) << text;
  std::string command = std::string(PYTHON3_PATH) + " -c 'import json,sys; json.load(open(sys.argv[1]))' '" + file +
                        "' 2>/dev/null";
  int status = std::system(command.c_str());
  // A parse error makes Python exit with a nonzero status, and a shell that cannot find it exits
  // with 127; both count as not parsed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Copying this copies the volts pointer, not the strings; the rail tables have static storage and
// so outlive the test parameters.
struct MachineCase {
  Case board;
  Expected expected;
};

std::vector<MachineCase> MachineCases()
{
  std::vector<MachineCase> cases;
  for (const Case &c : Cases()) {
    for (const Expected &e : kExpected) {
      // A report case without a row drops out silently here; the CoversEveryBoardOfTheReport test
      // is what makes that a failure.
      if (c.name == std::string(e.board))
        cases.push_back({c, e});
    }
  }
  // Readings only these outputs show: a zero on a negative rail, divisor 1
  // with count 1, and the second processor sensor at exactly 0.
  Expected edge = {"edge readings", "W83782D", 0x30, {1350000, 6000, 2700}, {1, 1, 2}, {40, 45, 0}, kEdgeVolts};
  // Fan speed is 1350000 / (count * divisor): count 1 with divisor 1 gives 1350000, 225 with 1
  // gives 6000, 250 with 2 gives 2700. The report text is empty because the tests here use only
  // the scenario and the port sequence.
  Case board = {"edge readings", Board("reg 0x47 0x00\nreg 0x28 1\nreg 0x25 0\nreg 2:0x50 0\n"), nullptr, "",
                kRequest + Probe(106, 0x20) + FansAndTemp1(0x00, 1, 225, 0x40, 250, 40) + kWinbondFound +
                    Bank(1, 0, 45) + Bank(2, 0, 0) + kBankZero + Rails(106, 206, 189, 197, 0, 207)};
  cases.push_back({board, edge});
  return cases;
}

// GoogleTest finds this by argument-dependent lookup and shows the board's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const MachineCase &c, std::ostream *os) { *os << c.board.name; }

class MachineOutput : public ::testing::TestWithParam<MachineCase> {
protected:
  // A case with a shipped file is run from that file; otherwise the path is empty and the scenario
  // text describes the board.
  Outcome Run(const char *option)
  {
    const Case &c = GetParam().board;
    std::string file = c.shippedFile ? std::string(SCENARIO_DIR "/") + c.shippedFile : "";
    return RunTavix(c.scenario, {"LC_ALL=C"}, {option}, file);
  }
};

TEST_P(MachineOutput, Json)
{
  const Expected &e = GetParam().expected;
  Outcome run = Run("--json");
  // Without a chip the output is still complete and stderr empty, but the status is 1, unlike the
  // plain report, which ends with 0.
  EXPECT_EQ(run.status, e.kind ? 0 : 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Json(e));
  EXPECT_TRUE(PythonParses(run.out)) << run.out;
  EXPECT_EQ(run.trace, WithChipIdRead(GetParam().board.trace, e));
}

TEST_P(MachineOutput, Prometheus)
{
  const Expected &e = GetParam().expected;
  Outcome run = Run("--prometheus");
  EXPECT_EQ(run.status, e.kind ? 0 : 1);
  EXPECT_EQ(run.err, "");
  // Only the program's output is masked, since Metrics already has DURATION in that place.
  EXPECT_EQ(MaskDuration(run.out), Metrics(e));
  EXPECT_EQ(run.trace, WithChipIdRead(GetParam().board.trace, e));
}

INSTANTIATE_TEST_SUITE_P(Boards, MachineOutput, ::testing::ValuesIn(MachineCases()),
                         [](const ::testing::TestParamInfo<MachineCase> &info) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must be unique: "edge readings" becomes
                           // edge_readings. Two boards that differ in punctuation alone would
                           // clash.
                           for (const char *p = info.param.board.name; *p; p++)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(MachineOutputTable, CoversEveryBoardOfTheReport)
{
  for (const Case &c : Cases()) {
    bool found = false;
    for (const Expected &e : kExpected)
      found = found || c.name == std::string(e.board);
    EXPECT_TRUE(found) << c.name;
  }
}

// The same short and long forms, each option's way of taking its value.
TEST(MachineOutputOptions, ShortFormsAndOutputToStandardOutput)
{
  const std::string file = SCENARIO_DIR "/w83782d.scn";
  Outcome json = RunTavix("", {"LC_ALL=C"}, {"--json"}, file);
  Outcome prom = RunTavix("", {"LC_ALL=C"}, {"--prometheus"}, file);
  struct Row {
    std::vector<std::string> args;
    const Outcome *like;
  };
  // An unambiguous beginning of a long option stands for it, the same format given twice is no
  // conflict, and "--" merely ends the options.
  const Row rows[] = {
      {{"-j"}, &json},
      {{"--js"}, &json},
      {{"--json", "--json"}, &json},
      {{"-p"}, &prom},
      {{"--prom"}, &prom},
      {{"--json", "--"}, &json},
  };
  for (const Row &r : rows) {
    Outcome run = RunTavix("", {"LC_ALL=C"}, r.args, file);
    EXPECT_EQ(run.status, 0) << r.args[0];
    // Both sides are masked because two metrics runs take different times.
    EXPECT_EQ(MaskDuration(run.out), MaskDuration(r.like->out)) << r.args[0];
    EXPECT_EQ(run.trace, r.like->trace) << r.args[0];
  }
}

// --help and --version: stdout, status 0, no port request at all.
TEST(MachineOutputOptions, HelpAndVersion)
{
  // The scenario has a chip, so the empty traces below mean that the ports were not touched, not
  // that nothing answered.
  const std::string file = SCENARIO_DIR "/w83782d.scn";
  Outcome help = RunTavix("", {"LC_ALL=C"}, {"--help"}, file);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: tavix [--json | --prometheus] [--output FILE]\n", 0), 0u) << help.out;
  for (const char *option : {"--json", "--prometheus", "--output=FILE", "--help", "--version", "Exit status"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(help.trace, Trace{});

  Outcome version = RunTavix("", {"LC_ALL=C"}, {"--version"}, file);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  // Compares the first line with its newline. If there were no newline, npos + 1 would be 0 and
  // the empty string would fail the test.
  EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), "tavix 0.05 (Apr 18 2004)\n");
  EXPECT_EQ(version.trace, Trace{});

  // The first of them decides, as GNU programs do.
  Outcome both = RunTavix("", {"LC_ALL=C"}, {"--version", "--help"}, file);
  EXPECT_EQ(both.out, version.out);
  // An earlier --json does not start a reading pass: the help still wins and the ports stay
  // untouched.
  Outcome after = RunTavix("", {"LC_ALL=C"}, {"--json", "--help"}, file);
  EXPECT_EQ(after.out, help.out);
  EXPECT_EQ(after.trace, Trace{});
}

TEST(MachineOutputOptions, BadCommandLinesTouchNoPort)
{
  const std::string usage = "Usage: tavix [--json | --prometheus] [--output FILE]\n";
  struct Row {
    std::vector<std::string> args;
    const char *message;
  };
  // Each row must fail before any port request. In "-jx" the j is valid and the x is refused, -p
  // takes no value so "0x300" is an operand, and after "--" even "--help" is one.
  const Row rows[] = {
      {{"--bogus"}, "tavix: unrecognized option '--bogus'\n"},
      {{"--json", "--bogus"}, "tavix: unrecognized option '--bogus'\n"},
      {{"-x"}, "tavix: invalid option -- 'x'\n"},
      {{"-jx"}, "tavix: invalid option -- 'x'\n"},
      {{"--output"}, "tavix: option '--output' requires an argument\n"},
      {{"--json", "--output"}, "tavix: option '--output' requires an argument\n"},
      {{"--json", "-o"}, "tavix: option requires an argument -- 'o'\n"},
      {{"--json", "--output="}, "tavix: --output needs a file name\n"},
      {{"--json=yes"}, "tavix: option '--json=yes' doesn't allow an argument\n"},
      {{"--json", "--prometheus"}, "tavix: --json and --prometheus exclude each other\n"},
      {{"--output", "/tmp/x.prom"}, "tavix: --output needs --json or --prometheus\n"},
      {{"-p", "0x300"}, "tavix: extra operand '0x300'\n"},
      {{"report"}, "tavix: extra operand 'report'\n"},
      {{"--json", "--", "--help"}, "tavix: extra operand '--help'\n"},
      {{""}, "tavix: extra operand ''\n"},
  };
  for (const Row &r : rows) {
    Outcome run = RunTavix("", {"LC_ALL=C"}, r.args, SCENARIO_DIR "/w83782d.scn");
    std::string label = r.args[0] + (r.args.size() > 1 ? " " + r.args[1] : "");
    // Status 2 is kept for a wrong command line; a missing chip or failed output gives 1.
    EXPECT_EQ(run.status, 2) << label;
    EXPECT_EQ(run.out, "") << label;
    EXPECT_EQ(run.err, r.message + usage) << label;
    EXPECT_EQ(run.trace, Trace{}) << label;
  }
}

// Output that does not reach its reader is no success, as for the report.
TEST(MachineOutputOptions, WriteErrorsOnStandardOutput)
{
  struct Row {
    const char *name;
    Stdout where;
    int status;
    const char *err;
  };
  // A program ended by a signal is expected as 128 plus its number, so SIGPIPE, 13 on Linux, gives
  // 141. With the signal ignored the status is 1, and stderr stays empty in both cases.
  const Row rows[] = {
      {"/dev/full", Stdout::DevFull, 1, "tavix: cannot write standard output: No space left on device\n"},
      {"stdout closed", Stdout::Closed, 1, "tavix: cannot write standard output: Bad file descriptor\n"},
      {"reader gone", Stdout::GonePipe, 128 + SIGPIPE, ""},
      {"reader gone, SIGPIPE ignored", Stdout::GonePipeSigpipeIgnored, 1, ""},
  };
  for (const char *option : {"--json", "--prometheus"}) {
    for (const Row &r : rows) {
      Outcome run = RunTavix("", {"LC_ALL=C"}, {option}, SCENARIO_DIR "/w83782d.scn", r.where);
      EXPECT_EQ(run.status, r.status) << option << " " << r.name;
      EXPECT_EQ(run.err, r.err) << option << " " << r.name;
    }
  }
}

// Without the right to the ports (this test never lets the program have
// it): the refusal on stderr, "chip": null with the reason, status 1.
// ioperm refuses for want of privilege on every kernel, also on one that
// has none.
TEST(MachineOutputOptions, PortAccessDenied)
{
  // The command is built from the front: this wrapper, for root also setpriv, then tavix with its
  // option. Each one starts the next, so the order matters, and the first needs a full path
  // because execve does not search PATH.
  std::vector<std::string> prefix = {WITHOUT_IOPERM_PATH};
  if (geteuid() == 0)
    prefix.insert(prefix.end(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                 "--inh-caps=-all", "--bounding-set=-all"});
  for (const char *option : {"--json", "--prometheus"}) {
    TempDir dir;
    // The chip lock of this run, away from the machine's readers, in a
    // folder that nobody can use as well.
    chmod(dir.path().c_str(), 01777);
    std::string lockEnv = "TAVIX_LOCK_DIR=" + dir.path();
    std::vector<std::string> argv = prefix;
    argv.push_back(TAVIX_PATH);
    argv.push_back(option);
    std::string out = dir.path() + "/out", err = dir.path() + "/err";
    pid_t pid = fork();
    if (pid == 0) {
      // Opened before execve, while the child still has the test's own rights; the later programs
      // inherit the open files. 126 and 127 tell a failed redirection from a failed start.
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
        _exit(126);
      std::vector<char *> cargv;
      for (auto &a : argv)
        cargv.push_back(const_cast<char *>(a.c_str()));
      // execve finds the end of the argument list by this null pointer.
      cargv.push_back(nullptr);
      char env[] = "LC_ALL=C";
      char *envp[] = {env, const_cast<char *>(lockEnv.c_str()), nullptr};
      execve(cargv[0], cargv.data(), envp);
      _exit(127);
    }
    int status;
    waitpid(pid, &status, 0);
    // The printed status is the raw value from waitpid, so an exit with 127 shows as 127 * 256 =
    // 32512.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << option << " status " << status;
    std::string errText = ReadFile(err);
    // Holds iterators into errText, which therefore has to be a named string that lives as long as
    // this is used.
    std::smatch line;
    // The group leaves out the leading "tavix: " and the advice in parentheses. If nothing
    // matches, line.str(1) is empty and the JSON comparison fails as well.
    EXPECT_TRUE(std::regex_match(errText, line,
                                 std::regex("tavix: (no access to I/O ports 0x290-0x296: [A-Za-z ]+) \\(run as root "
                                            "or grant CAP_SYS_RAWIO\\)\n")))
        << errText;
    if (std::string(option) == "--json") {
      // The reason as stderr gives it, the system's error text included.
      std::string text = ReadFile(out);
      EXPECT_EQ(text, "{\n  \"chip\": null,\n  \"error\": \"" + line.str(1) + "\"\n}\n");
      EXPECT_TRUE(PythonParses(text));
    } else {
      // The metrics give no reason: refused access looks the same as an absent chip, with
      // tavix_chip_present 0. Metrics reads nothing but kind here.
      Expected none = {"", nullptr, 0, {}, {}, {}, nullptr};
      EXPECT_EQ(MaskDuration(ReadFile(out)), Metrics(none));
    }
  }
}

} // namespace
