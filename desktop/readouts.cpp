// One refresh pass: every value field of the main dialog from the chip.
//
// The registers are read in a fixed order and each text is written right
// after its reading. The Winbond's bank register must be back at bank 0
// before the mainboard temperature and the rails are read, which
// ReadBankedTemps sees to.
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

static void ShowFan(HWND hwnd, ULONG field, unsigned char divisorReg, unsigned char countReg, int channel)
{
  char text[32];
  unsigned r = ReadReg(divisorReg);
  unsigned count = ReadReg(countReg);
  FormatFan(text, sizeof text, count, FanDivisor(channel, r));
  WinSetDlgItemText(hwnd, field, text);
}

// Temperatures 2 and 3, from banks 1 and 2 of a Winbond chip.
static void ShowBankedTemp(int sensor, unsigned raw, void *context)
{
  HWND hwnd = *(HWND *)context;
  char text[32];
  int t = DecodeTemp8(raw);
  if (!(Options & OPT_CELSIUS))
    t = ToFahrenheit(t);
  // A reading of the second processor sensor below zero is taken for no
  // reading (an input without a diode reads far below zero). The test is
  // made on the value as displayed, so -18 C still shows as 0 F.
  if (sensor == 3 && t < 0)
    snprintf(text, sizeof text, "%s", NO_READING);
  else
    snprintf(text, sizeof text, "%d " DEGREE "%c", t, (Options & OPT_CELSIUS) ? 'C' : 'F');
  WinSetDlgItemText(hwnd, sensor == 2 ? IDC_TEMP2 : IDC_TEMP3, text);
}

static void ShowRail(HWND hwnd, ULONG field, int rail, unsigned char reg, int chipId)
{
  char text[32];
  snprintf(text, sizeof text, "%6.2fV", RailVoltage(rail, ReadReg(reg), chipId));
  WinSetDlgItemText(hwnd, field, text);
}

void UpdateReadouts(HWND hwnd)
{
  char text[32];

  ShowFan(hwnd, IDC_FAN1, REG_FANDIV, REG_FAN1, FAN_1);
  ShowFan(hwnd, IDC_FAN2, REG_FANDIV, REG_FAN2, FAN_2);
  ShowFan(hwnd, IDC_FAN3, REG_FANDIV3, REG_FAN3, FAN_3);

  // Reset first, so that a sensor that stopped since the last pass, or a
  // chip that no longer identifies, falls back to no reading.
  WinSetDlgItemText(hwnd, IDC_TEMP2, NO_READING);
  WinSetDlgItemText(hwnd, IDC_TEMP3, NO_READING);

  // The chip ID belongs to this pass only; without a Winbond there is none.
  int chipId = CHIP_ID_NONE;
  if (IdentifyWinbond()) {
    chipId = ReadChipId();
    ReadBankedTemps(ShowBankedTemp, &hwnd);
  }

  unsigned t = ReadReg(REG_TEMP1);
  if (Options & OPT_CELSIUS)
    snprintf(text, sizeof text, "%d " DEGREE "C", (int)t);
  else
    snprintf(text, sizeof text, "%d " DEGREE "F", ToFahrenheit((int)t));
  WinSetDlgItemText(hwnd, IDC_TEMP1, text);

  ShowRail(hwnd, IDC_VCORE, RAIL_VCORE, REG_IN0, chipId);
  ShowRail(hwnd, IDC_V3_3, RAIL_3V3, REG_IN2, chipId);
  ShowRail(hwnd, IDC_V5, RAIL_5V, REG_IN3, chipId);
  ShowRail(hwnd, IDC_V12, RAIL_12V, REG_IN4, chipId);
  ShowRail(hwnd, IDC_VNEG12, RAIL_NEG12V, REG_IN5, chipId);
  ShowRail(hwnd, IDC_VNEG5, RAIL_NEG5V, REG_IN6, chipId);
}
