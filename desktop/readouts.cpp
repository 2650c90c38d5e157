// One refresh pass: every value field of the main dialog from the chip.
//
// The registers are read in a fixed order and each text is written right
// after its reading; the banked temperatures right after the banked pass,
// which leaves the Winbond's bank register at bank 0 before the mainboard
// temperature and the rails are read.
#include "pmtavix.h"

#include "chip.h"
#include "convert.h"

#include <cstdio>

// The degree sign is byte 0xF8 of code page 850; the dialog's texts are in
// that code page.
#define DEGREE "\xF8"

static const char NO_READING[] = "n/a";

void FormatFan(char *text, int size, unsigned count, int divisor)
{
  int rpm = FanRpm(count, divisor);
  if (rpm == FAN_NO_READING)
    snprintf(text, size, "%s", NO_READING);
  else
    snprintf(text, size, "%d rpm", rpm);
}

// The fields in the order of the pass.
struct FanField {
  int fan;
  ULONG field;
};
static const FanField FAN_FIELDS[] = {
    // fan   field
    {FAN_1, IDC_FAN1},
    {FAN_2, IDC_FAN2},
    {FAN_3, IDC_FAN3},
};

struct RailField {
  int rail;
  ULONG field;
};
static const RailField RAIL_FIELDS[] = {
    // rail        field
    {RAIL_VCORE,  IDC_VCORE},
    {RAIL_3V3,    IDC_V3_3},
    {RAIL_5V,     IDC_V5},
    {RAIL_12V,    IDC_V12},
    {RAIL_NEG12V, IDC_VNEG12},
    {RAIL_NEG5V,  IDC_VNEG5},
};

static void ShowFan(HWND hwnd, const FanField &f)
{
  char text[32];
  const FanRegisters &regs = FanRegistersOf(f.fan);
  unsigned r = ReadReg(regs.divisorReg);
  unsigned count = ReadReg(regs.countReg);
  FormatFan(text, sizeof text, count, FanDivisor(f.fan, r));
  WinSetDlgItemText(hwnd, f.field, text);
}

// Temperatures 2 and 3, from banks 1 and 2 of a Winbond chip; a stopped
// sensor's field keeps its "n/a".
static void ShowBankedTemp(HWND hwnd, const BankedTemp &b)
{
  if (b.stopped)
    return;
  char text[32];
  int t = DecodeTemp8(b.raw);
  if (!(Options & OPT_CELSIUS))
    t = ToFahrenheit(t);
  // A reading of the second processor sensor below zero is taken for no
  // reading (an input without a diode reads far below zero). The test is
  // made on the value as displayed, so -18 C still shows as 0 F.
  if (b.sensor == 3 && t < 0)
    snprintf(text, sizeof text, "%s", NO_READING);
  else
    snprintf(text, sizeof text, "%d " DEGREE "%c", t, (Options & OPT_CELSIUS) ? 'C' : 'F');
  WinSetDlgItemText(hwnd, b.sensor == 2 ? IDC_TEMP2 : IDC_TEMP3, text);
}

static void ShowRail(HWND hwnd, const RailField &f, int chipId)
{
  char text[32];
  snprintf(text, sizeof text, "%6.2fV", RailVoltage(f.rail, ReadReg(RailRegisterOf(f.rail)), chipId));
  WinSetDlgItemText(hwnd, f.field, text);
}

void UpdateReadouts(HWND hwnd)
{
  char text[32];

  for (const FanField &f : FAN_FIELDS)
    ShowFan(hwnd, f);

  // Reset first, so that a sensor that stopped since the last pass, or a
  // chip that no longer identifies, falls back to no reading.
  WinSetDlgItemText(hwnd, IDC_TEMP2, NO_READING);
  WinSetDlgItemText(hwnd, IDC_TEMP3, NO_READING);

  // The chip ID belongs to this pass only; without a Winbond there is none.
  int chipId = CHIP_ID_NONE;
  if (IdentifyWinbond()) {
    chipId = ReadChipId();
    BankedTemp temps[BANKED_TEMP_COUNT];
    ReadBankedTemps(temps);
    for (const BankedTemp &b : temps)
      ShowBankedTemp(hwnd, b);
  }

  unsigned t = ReadReg(REG_TEMP1);
  if (Options & OPT_CELSIUS)
    snprintf(text, sizeof text, "%d " DEGREE "C", (int)t);
  else
    snprintf(text, sizeof text, "%d " DEGREE "F", ToFahrenheit((int)t));
  WinSetDlgItemText(hwnd, IDC_TEMP1, text);

  for (const RailField &f : RAIL_FIELDS)
    ShowRail(hwnd, f, chipId);
}
