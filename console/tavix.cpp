// tavix: one report of the mainboard's fans, temperatures and supply rails,
// read from the LM78 / W83782D hardware monitor.
#include "chip.h"
#include "console_out.h"
#include "convert.h"

static const char VERSION[] = "0.05 (Apr 18 2004)";

static void PrintFan(const char *label, unsigned count, int divisor)
{
  int rpm = FanRpm(count, divisor);
  if (rpm == FAN_NO_READING)
    return;
  ConsolePrintf("%s\t%d\tRPM\n", label, rpm);
}

static void PrintBankedTemp(int sensor, unsigned raw, void *)
{
  int t = DecodeTemp8(raw);
  if (sensor == 2)
    ConsolePrintf("\tCPU0 temp.\t:%3d\xF8" "C/%3d\xF8" "F\n", t, ToFahrenheit(t));
  else
    ConsolePrintf("\tCPU1 temp.\t:%3d\xF8" "C/%3d\xF8" "F\n", t, ToFahrenheit(t));
}

int main()
{
  ConsoleOpen();
  ConsolePrintf("LMxx/Winbond W83782d monitor\nVersion %s\n\n", VERSION);
  RequestPortAccess();
  if (!ProbeChip()) {
    ConsolePrintf("\nERROR: Cannot find an LMxx/Winbond\tat\tport %#hx\n",
                  (unsigned short)LM_BASE_PORT);
    return 0;
  }

  unsigned r = ReadReg(REG_FANDIV);
  unsigned count = ReadReg(REG_FAN1);
  PrintFan("\tChassis fan\t:", count, FanDivisor(FAN_1, r));
  r = ReadReg(REG_FANDIV);
  count = ReadReg(REG_FAN2);
  PrintFan("\tCPU fan\t\t:", count, FanDivisor(FAN_2, r));
  r = ReadReg(REG_FANDIV3);
  count = ReadReg(REG_FAN3);
  PrintFan("\tPower fan\t:", count, FanDivisor(FAN_3, r));

  unsigned t = ReadReg(REG_TEMP1);
  ConsolePrintf("\n\tMB temperature\t:%3d\xF8" "C/%3d\xF8" "F\n", (int)t, ToFahrenheit((int)t));

  if (IdentifyWinbond())
    ReadBankedTemps(PrintBankedTemp, nullptr);

  ConsolePrintf("\n\tVcore voltage\t:%6.2f V\n", RailVoltage(RAIL_VCORE, ReadReg(REG_IN0), CHIP_ID_NONE));
  ConsolePrintf("\t+3.3V voltage\t:%6.2f V\n", RailVoltage(RAIL_3V3, ReadReg(REG_IN2), CHIP_ID_NONE));
  ConsolePrintf("\t+5V   voltage\t:%6.2f V\n", RailVoltage(RAIL_5V, ReadReg(REG_IN3), CHIP_ID_NONE));
  ConsolePrintf("\t+12V  voltage\t:%6.2f V\n", RailVoltage(RAIL_12V, ReadReg(REG_IN4), CHIP_ID_NONE));
  ConsolePrintf("\t-12V  voltage\t:%6.2f V\n", RailVoltage(RAIL_NEG12V, ReadReg(REG_IN5), CHIP_ID_NONE));
  ConsolePrintf("\t-5V   voltage\t:%6.2f V\n", RailVoltage(RAIL_NEG5V, ReadReg(REG_IN6), CHIP_ID_NONE));
  return 0;
}
