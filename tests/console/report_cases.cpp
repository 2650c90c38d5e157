/*
 * Builds the table of simulated boards for the console program, pairing each with the text it must
 * print and the port accesses it must make. Small builders turn register exchanges into strings of
 * the form RunTavix returns, and operator+ joins them in the order of a run: presence test, fans
 * and mainboard temperature, vendor check, banks, rails. Cases() copies from constants that are
 * initialised at program start, so a static initialiser in another file cannot rely on calling it.
 * A register value shows up both in the trace and, converted, in the report, so the two must be
 * changed together.
 */
#include "report_cases.h"

#include "tavix_run.h"

#include <cstdio>

// Turns each UTF-8 degree sign, the two bytes C2 B0, into the single byte F8, so the text gets one
// byte shorter per sign. Text without the sign comes back unchanged.
std::string InCodePage(std::string text)
{
  // Searching again from the start is enough to end the loop: every replacement removes one pair,
  // and the byte F8 cannot form a new one.
  for (std::size_t at; (at = text.find("\xC2\xB0")) != std::string::npos;)
    text.replace(at, 2, "\xF8");
  return text;
}

// The width counts the digits after "0x" and is a minimum: Hex(5, 2) gives "0x05", and a wider
// value is not cut. Digits are lower case, which matters because traces are compared as text.
static std::string Hex(unsigned v, int width)
{
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", width, v);
  return text;
}
// In(0x296, 106) gives "in 0x296 0x6a": callers may pass decimal readings, but the trace holds
// hexadecimal.
std::string In(unsigned port, unsigned v) { return "in " + Hex(port, 3) + " " + Hex(v, 2); }
std::string Out(unsigned port, unsigned v) { return "out " + Hex(port, 3) + " " + Hex(v, 2); }

// Takes the left operand by value, so a shared constant such as kRequest is copied and stays as it
// was, while the temporary results of a long chain are moved along.
Trace operator+(Trace a, const Trace &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The range starts at 0x290 and covers 7 ports, up to 0x296, so it includes the index port 0x295
// and the data port 0x296 used below.
extern const Trace kRequest = {"ioperm 0x290 7 1"};
// Selects register 0x20, reads its value, then reads the index port back. A present chip returns
// the 0x20 just written; the absent board returns 0xFF for both. Register 0x20 is also the Vcore
// reading, so `data` must equal the first argument of Rails in the same case.
Trace Probe(unsigned data, unsigned index) { return {Out(0x295, 0x20), In(0x296, data), In(0x295, index)}; }
// Every register access takes two steps, the register number to port 0x295 and then the value
// through port 0x296, so one Read adds two trace lines.
Trace Read(unsigned reg, unsigned v) { return {Out(0x295, reg), In(0x296, v)}; }
Trace Write(unsigned reg, unsigned v) { return {Out(0x295, reg), Out(0x296, v)}; }

// Steps 4-7: the three fans (divisor register before each count) and the
// mainboard temperature.
Trace FansAndTemp1(unsigned div, unsigned fan1, unsigned fan2, unsigned div3, unsigned fan3, unsigned temp1)
{
  return Read(0x47, div) + Read(0x28, fan1) + Read(0x47, div) + Read(0x29, fan2) + Read(0x4B, div3) +
         Read(0x2A, fan3) + Read(0x27, temp1);
}
// Bit 7 of register 0x4E chooses which vendor byte register 0x4F returns: 0x80 gives the high byte
// 0x5C, 0x00 the low byte 0xA3. Cases that fail this check spell out the steps, since the low byte
// is read only after a matching high byte.
extern const Trace kWinbondFound = Write(0x4E, 0x80) + Read(0x4F, 0x5C) + Write(0x4E, 0x00) + Read(0x4F, 0xA3);
// One bank of the banked temperature sequence; a stopped sensor's
// temperature is not read.
Trace Bank(unsigned bank, unsigned config, unsigned temp)
{
  // Bank(1, 0, 45) selects with 0x81, reads 0 from 0x52 and then 45 from 0x50.
  Trace t = Write(0x4E, 0x80 | bank) + Read(0x52, config);
  // Just bit 0 counts: 0xFE still leads to a temperature read, while 3 ends the bank after its
  // configuration.
  return (config & 1) ? t : t + Read(0x50, temp);
}
// Selects bank 0 again after the banked temperatures, before the rails are read.
extern const Trace kBankZero = Write(0x4E, 0x80);
// The registers run from 0x20 to 0x26 without 0x21.
Trace Rails(unsigned vcore, unsigned v33, unsigned v5, unsigned v12, unsigned vn12, unsigned vn5)
{
  return Read(0x20, vcore) + Read(0x22, v33) + Read(0x23, v5) + Read(0x24, v12) + Read(0x25, vn12) +
         Read(0x26, vn5);
}

extern const std::string kBanner = "LMxx/Winbond W83782d monitor\nVersion 0.05 (Apr 18 2004)\n\n";
// Matches the counts in kFansTemp40 at divisor 2: 1350000 / (150 * 2) = 4500, 1350000 / (225 * 2)
// = 3000 and 1350000 / (250 * 2) = 2700.
extern const std::string kFans = "\tChassis fan\t:\t4500\tRPM\n"
                          "\tCPU fan\t\t:\t3000\tRPM\n"
                          "\tPower fan\t:\t2700\tRPM\n";
// The text for the readings in kRails; the Vcore reading 106, at 0.016 V a step, is 1.696 and
// prints as 1.70.
extern const std::string kRailText = "\n\tVcore voltage\t:  1.70 V\n"
                              "\t+3.3V voltage\t:  3.30 V\n"
                              "\t+5V   voltage\t:  5.01 V\n"
                              "\t+12V  voltage\t: 12.02 V\n"
                              "\t-12V  voltage\t:-12.01 V\n"
                              "\t-5V   voltage\t: -5.01 V\n";
static const Trace kRails = Rails(106, 206, 189, 197, 213, 207);
// Divisor registers 0x50 and 0x40 hold the value 1 in each fan's two bits, which means divisor 2.
static const Trace kFansTemp40 = FansAndTemp1(0x50, 150, 225, 0x40, 250, 40);

// A board like the shipped W83782D one, with `extra` lines overriding.
std::string Board(const std::string &extra)
{
  // The extra lines go last so that they override the file's own, and each needs its own line end.
  // An unreadable file yields an empty string, leaving just the extra lines.
  return ReadFile(SCENARIO_DIR "/w83782d.scn") + extra;
}

// Each case gives either a scenario text with a null shippedFile, or an empty text with the name
// of a shipped file.
std::vector<Case> Cases()
{
  // Fahrenheit is C * 9 / 5 cut towards zero, plus 32: -1 gives -1 + 32 = 31, and -18 gives -32 +
  // 32 = 0. Divisor bits select 1, 2, 4 or 8, so 0xB0 in register 0x47 means 8 for the first fan
  // and 4 for the second: 1350000 / (254 * 8) = 664 and 1350000 / (1 * 4) = 337500.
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

// GoogleTest finds this overload by the argument's type and prints the name instead of the
// object's raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
