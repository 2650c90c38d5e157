#include "convert.h"

namespace {

const double DEFAULT_FACTOR[] = {0.016, 0.016, 0.0265, 0.061, -0.0564, -0.0242};
// Factors of the negative rails for CHIP_ID_NEG_RAIL_FACTORS.
const double ID21_FACTOR_NEG12V = -0.3438;
const double ID21_FACTOR_NEG5V = -0.0858;

} // namespace

int FanDivisor(int channel, unsigned r)
{
  if (channel == FAN_1)
    return 1 << ((r & 0x30) >> 4);
  return 1 << ((r >> 6) & 0x03);
}

int FanRpm(unsigned count, int divisor)
{
  // 255 means the counter overflowed; 0 cannot come from a turning fan and
  // would divide by zero.
  if (count == 255 || count == 0)
    return FAN_NO_READING;
  return 1350000 / ((int)count * divisor);
}

int DecodeTemp8(unsigned raw)
{
  return raw <= 127 ? (int)raw : (int)raw - 256;
}

int ToFahrenheit(int celsius)
{
  return 9 * celsius / 5 + 32;
}

double RailVoltage(int rail, unsigned raw, int chipId)
{
  double value = (double)raw;
  if (chipId == CHIP_ID_NEG_RAIL_FACTORS && rail == RAIL_NEG12V)
    return (double)(float)(value * ID21_FACTOR_NEG12V);
  if (chipId == CHIP_ID_NEG_RAIL_FACTORS && rail == RAIL_NEG5V)
    return (double)(float)(value * ID21_FACTOR_NEG5V);
  return value * DEFAULT_FACTOR[rail];
}
