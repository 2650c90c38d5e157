// The fixed arithmetic that turns raw register values into physical ones.
// Pure functions: no port access, no formatting.
#pragma once

// Fan channels, in reading order.
const int FAN_1 = 1;  // chassis, divisor in 0x47 bits 5-4
const int FAN_2 = 2;  // processor, divisor in 0x47 bits 7-6
const int FAN_3 = 3;  // power supply, divisor in 0x4B bits 7-6

// FanRpm's result for a count that carries no reading.
const int FAN_NO_READING = -1;

// Supply rails, in reading order.
enum Rail { RAIL_VCORE, RAIL_3V3, RAIL_5V, RAIL_12V, RAIL_NEG12V, RAIL_NEG5V };

// RailVoltage's chip ID argument when the pass has none (LM78, console).
const int CHIP_ID_NONE = -1;
// The W83782D revision with chip ID 0x21 came on boards that divide the
// -12 V and -5 V inputs differently, so those two rails take their own factors.
const int CHIP_ID_NEG_RAIL_FACTORS = 0x21;

// 1, 2, 4 or 8 from the channel's divisor register value r.
int FanDivisor(int channel, unsigned r);

// Revolutions per minute, or FAN_NO_READING for count 255 (the counter ran
// over: fan stopped or absent) and for count 0.
int FanRpm(unsigned count, int divisor);

// Two's complement 8-bit temperature: -128..127.
int DecodeTemp8(unsigned raw);

// Whole degrees, integer arithmetic truncating toward zero.
int ToFahrenheit(int celsius);

// Volts for a raw rail reading. chipId is the Winbond chip ID of the pass or
// CHIP_ID_NONE; only CHIP_ID_NEG_RAIL_FACTORS changes the -12 V and -5 V factors.
double RailVoltage(int rail, unsigned raw, int chipId);
