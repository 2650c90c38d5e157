#include "sensor_pass.h"

#include "chip.h"
#include "convert.h"

#include <ctime>

const char *const FAN_LABEL[PASS_FANS] = {"Chassis", "CPU", "Power"};
const char *const FAN_SENSOR[PASS_FANS] = {"fan1", "fan2", "fan3"};
const char *const TEMP_LABEL[PASS_TEMPS] = {"Mainboard", "CPU1", "CPU2"};
const char *const TEMP_SENSOR[PASS_TEMPS] = {"temp1", "temp2", "temp3"};
const char *const RAIL_LABEL[PASS_RAILS] = {"Vcore", "+3.3V", "+5V", "+12V", "-12V", "-5V"};
const char *const RAIL_SENSOR[PASS_RAILS] = {"in0", "in2", "in3", "in4", "in5", "in6"};

static_assert(sizeof FAN_REGISTERS / sizeof FAN_REGISTERS[0] == PASS_FANS, "one entry per fan");
static_assert(sizeof RAIL_REGISTERS / sizeof RAIL_REGISTERS[0] == PASS_RAILS, "one entry per rail");

// The C library's clock, not std::chrono's: that would be tavix's only call
// into the C++ runtime, and would load it (a third of the start) at every run.
static double Now()
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

// The window's rule for the processor temperatures: the second sensor below
// zero is no reading (an input without a diode reads far below zero), the
// first shows whatever it reads.
static void KeepBankedTemps(SensorPass *pass)
{
  BankedTemp temps[BANKED_TEMP_COUNT];
  ReadBankedTemps(temps);
  for (const BankedTemp &b : temps) {
    int t = DecodeTemp8(b.raw);
    if (b.stopped || (b.sensor == 3 && t < 0))
      continue;
    pass->tempValid[b.sensor - 1] = true;
    pass->tempCelsius[b.sensor - 1] = t;
  }
}

void ReadSensorPass(SensorPass *pass)
{
  *pass = SensorPass{};
  pass->chipId = CHIP_ID_NONE;
  double start = Now();
  pass->present = ProbeChip();
  if (!pass->present) {
    pass->seconds = Now() - start;
    return;
  }

  for (int i = 0; i < PASS_FANS; i++) {
    const FanRegisters &regs = FAN_REGISTERS[i];
    unsigned r = ReadReg(regs.divisorReg);
    unsigned count = ReadReg(regs.countReg);
    pass->fanDivisor[i] = FanDivisor(regs.fan, r);
    pass->fanRpm[i] = FanRpm(count, pass->fanDivisor[i]);
  }

  pass->tempValid[0] = true;
  pass->tempCelsius[0] = (int)ReadReg(REG_TEMP1);

  if (IdentifyWinbond()) {
    pass->winbond = true;
    pass->chipId = ReadChipId();
    KeepBankedTemps(pass);
  }

  for (int i = 0; i < PASS_RAILS; i++) {
    const RailRegister &rail = RAIL_REGISTERS[i];
    pass->railVolts[i] = RailVoltage(rail.rail, ReadReg(rail.reg), pass->chipId);
  }
  pass->seconds = Now() - start;
}
