// tavix: one report of the mainboard's fans, temperatures and supply rails,
// read from the LM78 / W83782D hardware monitor.
#include "chip.h"
#include "chip_lock.h"
#include "console_out.h"
#include "convert.h"
#include "machine_out.h"
#include "options.h"
#include "version.h"

// The report's lines, in report order.
struct FanLine {
  int fan;
  const char *label;
};
static const FanLine FAN_LINES[] = {
    // fan   label
    {FAN_1, "\tChassis fan\t:"},
    {FAN_2, "\tCPU fan\t\t:"},
    {FAN_3, "\tPower fan\t:"},
};

struct RailLine {
  int rail;
  const char *label;
};
static const RailLine RAIL_LINES[] = {
    // rail        label
    {RAIL_VCORE,  "\n\tVcore voltage\t:"},
    {RAIL_3V3,    "\t+3.3V voltage\t:"},
    {RAIL_5V,     "\t+5V   voltage\t:"},
    {RAIL_12V,    "\t+12V  voltage\t:"},
    {RAIL_NEG12V, "\t-12V  voltage\t:"},
    {RAIL_NEG5V,  "\t-5V   voltage\t:"},
};

static void PrintFan(const char *label, unsigned count, int divisor)
{
  int rpm = FanRpm(count, divisor);
  if (rpm == FAN_NO_READING)
    return;
  ConsolePrintf("%s\t%d\tRPM\n", label, rpm);
}

int main(int argc, char *argv[])
{
  // The command line before anything else: reading it looks at argv only
  // and prints nothing, so a bad one ends the program without a port
  // request; what it has to say is printed once the privileges are gone.
  TavixOptions options;
  int status = ParseOptions(argc, argv, &options);
  if (status >= 0) {
    DeclinePortAccess();
    return FinishOptions(&options, status);
  }

  // Then, while the process may still be privileged: the port request,
  // which also gives up every privilege. Only then the locale, which reads
  // environment variables and files. A refusal is reported on stderr before
  // the banner, in a terminal and in one pipe alike.
  int access = RequestPortAccess();
  if (options.format != FORMAT_REPORT)
    return MachineReport(&options, access == 0);

  ConsoleOpen();
  ConsolePrintf("LMxx/Winbond W83782d monitor\nVersion %s (%s)\n\n", TAVIX_VERSION, TAVIX_VERSION_DATE);
  // From the presence test to the last rail no other reader may move the
  // chip's index or bank. A warning about the lock follows the banner, in a
  // terminal and in one pipe alike.
  ConsoleFlush();
  TakeChipLock("reading without it");
  if (!ProbeChip()) {
    UnlockChip();
    ConsolePrintf("\nERROR: Cannot find an LMxx/Winbond\tat\tport %#hx\n",
                  (unsigned short)LM_BASE_PORT);
    return ConsoleClose();
  }

  for (const FanLine &line : FAN_LINES) {
    const FanRegisters &regs = FanRegistersOf(line.fan);
    unsigned r = ReadReg(regs.divisorReg);
    unsigned count = ReadReg(regs.countReg);
    PrintFan(line.label, count, FanDivisor(line.fan, r));
  }

  unsigned t = ReadReg(REG_TEMP1);
  ConsolePrintf("\n\tMB temperature\t:%3d\xF8" "C/%3d\xF8" "F\n", (int)t, ToFahrenheit((int)t));

  if (IdentifyWinbond()) {
    // The console numbers these sensors from 0: temperature 2 is CPU0.
    BankedTemp temps[BANKED_TEMP_COUNT];
    ReadBankedTemps(temps);
    for (const BankedTemp &b : temps) {
      if (b.stopped)
        continue;
      int c = DecodeTemp8(b.raw);
      ConsolePrintf("\tCPU%d temp.\t:%3d\xF8" "C/%3d\xF8" "F\n", b.sensor - 2, c, ToFahrenheit(c));
    }
  }

  for (const RailLine &line : RAIL_LINES)
    ConsolePrintf("%s%6.2f V\n", line.label,
                  RailVoltage(line.rail, ReadReg(RailRegisterOf(line.rail)), CHIP_ID_NONE));
  UnlockChip();
  return ConsoleClose();
}
