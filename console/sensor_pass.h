// One reading pass over the chip for the machine-readable outputs.
//
// The console report prints each value as it reads it; JSON and the metrics
// need the whole pass before the first byte goes out (the chip kind is known
// only halfway through), so the readings are kept here, already converted
// the way the desktop monitor shows them.
#pragma once

const int PASS_FANS = 3;
const int PASS_TEMPS = 3;
const int PASS_RAILS = 6;

struct SensorPass {
  bool present;          // the presence test passed
  bool winbond;          // identified as a Winbond W83782D
  int chipId;            // Winbond chip ID, or CHIP_ID_NONE
  int fanDivisor[PASS_FANS];
  int fanRpm[PASS_FANS];       // FAN_NO_READING for count 0 or 255
  bool tempValid[PASS_TEMPS];  // false where the window shows "n/a"
  int tempCelsius[PASS_TEMPS];
  double railVolts[PASS_RAILS];
  double seconds;        // time the pass took at the chip
};

// Reads the chip in the console report's order, with the Winbond chip ID
// read right after a successful identification. After a failed presence
// test nothing more is read and only present (false) and seconds are set.
void ReadSensorPass(SensorPass *pass);

// The window's labels of the readings, and the hardware-monitor names of
// the chip's inputs (fan1..3, temp1..3, in0 and in2..in6, as the kernel's
// driver for these chips calls them).
extern const char *const FAN_LABEL[PASS_FANS];
extern const char *const FAN_SENSOR[PASS_FANS];
extern const char *const TEMP_LABEL[PASS_TEMPS];
extern const char *const TEMP_SENSOR[PASS_TEMPS];
extern const char *const RAIL_LABEL[PASS_RAILS];
extern const char *const RAIL_SENSOR[PASS_RAILS];
