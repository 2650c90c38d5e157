// The chip protocol and the conversions, against the in-process chip model.
#include "chip.h"
#include "convert.h"
#include "emulated_ports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using chipmodel::ChipType;
using chipmodel::PortAccess;

namespace {

// The casts are needed because list initialization rejects narrowing a run-time unsigned to 16 or
// 8 bits; they let the expected traces use plain literals.
PortAccess Out(unsigned port, unsigned value) { return {true, (std::uint16_t)port, (std::uint8_t)value}; }
PortAccess In(unsigned port, unsigned value) { return {false, (std::uint16_t)port, (std::uint8_t)value}; }

// The fixture and the code under test work on one shared model, so SetUp resets it to a W83782D
// with an empty trace before each test. A test that needs another kind of chip calls reset again,
// which also discards registers set earlier.
class ChipTest : public ::testing::Test {
protected:
  void SetUp() override { EmulatedChip().reset(ChipType::W83782d); }
  chipmodel::ChipModel &chip = EmulatedChip();
};

TEST_F(ChipTest, RequestCoversTheSevenPortsFromTheBase)
{
  // The request log is kept outside the chip model, so the reset in SetUp does not empty it;
  // without this the size check would also count requests from earlier tests.
  EmulatedPortRequests().clear();
  EXPECT_EQ(RequestPortAccess(), 0);
  ASSERT_EQ(EmulatedPortRequests().size(), 1u);
  // Both ends are inclusive: 0x296 - 0x290 + 1 = 7 ports.
  EXPECT_EQ(EmulatedPortRequests()[0], std::make_pair(0x290u, 0x296u));
}

TEST_F(ChipTest, RegisterExchangeWritesIndexThenData)
{
  // setReg fills the model directly and leaves no trace entry, so the trace below holds only bus
  // accesses.
  chip.setReg(0, 0x27, 41);
  EXPECT_EQ(ReadReg(0x27), 41u);
  WriteReg(0x4E, 0x82);
  EXPECT_EQ(chip.trace(), (std::vector<PortAccess>{Out(0x295, 0x27), In(0x296, 41), Out(0x295, 0x4E),
                                                   Out(0x296, 0x82)}));
}

TEST_F(ChipTest, ProbeWritesIndexReadsDataThenIndex)
{
  chip.setReg(0, 0x20, 0x7D);
  EXPECT_TRUE(ProbeChip());
  // The last read is of the index port, where a chip that latches the register number gives back
  // the 0x20 just written, whatever the data byte was.
  EXPECT_EQ(chip.trace(), (std::vector<PortAccess>{Out(0x295, 0x20), In(0x296, 0x7D), In(0x295, 0x20)}));
}

TEST_F(ChipTest, AbsentChipFailsProbe)
{
  chip.reset(ChipType::Absent);
  EXPECT_FALSE(ProbeChip());
  // With no chip every read gives 0xFF, so the index port cannot echo 0x20.
  EXPECT_EQ(chip.trace().back(), In(0x295, 0xFF));
}

TEST_F(ChipTest, WinbondIdentifiedAndLeftInBankZeroLowHalf)
{
  EXPECT_TRUE(IdentifyWinbond());
  // Writing 0x80 to 0x4E sets bit 7 and exposes the high vendor byte 0x5C at 0x4F; writing 0x00
  // exposes the low byte 0xA3. That second write also leaves bank 0 selected.
  EXPECT_EQ(chip.trace(), (std::vector<PortAccess>{Out(0x295, 0x4E), Out(0x296, 0x80), Out(0x295, 0x4F),
                                                   In(0x296, 0x5C), Out(0x295, 0x4E), Out(0x296, 0x00),
                                                   Out(0x295, 0x4F), In(0x296, 0xA3)}));
  EXPECT_EQ(chip.bankSelect(), 0x00);
}

TEST_F(ChipTest, WrongHighVendorByteStopsAtFirstRead)
{
  chip.setVendorId(0x12, 0xA3);
  EXPECT_FALSE(IdentifyWinbond());
  // Four accesses only: after 0x12 the identification returns without writing 0x00 to 0x4E, so the
  // bank register keeps 0x80.
  EXPECT_EQ(chip.trace(), (std::vector<PortAccess>{Out(0x295, 0x4E), Out(0x296, 0x80), Out(0x295, 0x4F),
                                                   In(0x296, 0x12)}));
  EXPECT_EQ(chip.bankSelect(), 0x80);
}

TEST_F(ChipTest, WrongLowVendorByteLeavesBankRegisterAtZero)
{
  chip.setVendorId(0x5C, 0x12);
  EXPECT_FALSE(IdentifyWinbond());
  // The same eight accesses as a successful identification; only the last value read differs.
  EXPECT_EQ(chip.trace().size(), 8u);
  EXPECT_EQ(chip.trace().back(), In(0x296, 0x12));
  EXPECT_EQ(chip.bankSelect(), 0x00);
}

TEST_F(ChipTest, Lm78IsNoWinbond)
{
  // As an LM78 the model has no bank register or vendor bytes: 0x4E and 0x4F are plain storage,
  // and 0x4F reads 0 after the reset. The index latch still works, so the probe succeeds.
  chip.reset(ChipType::Lm78);
  EXPECT_TRUE(ProbeChip());
  EXPECT_FALSE(IdentifyWinbond());
}

TEST_F(ChipTest, ChipIdComesFromBankZero)
{
  chip.setChipId(0x21);
  // A decoy: 0x58 lies in the banked range, so a read with bank 1 selected would return 0x99
  // instead of the ID.
  chip.setReg(1, 0x58, 0x99);
  ASSERT_TRUE(IdentifyWinbond());
  EXPECT_EQ(ReadChipId(), 0x21);
}

TEST_F(ChipTest, BankedTemperaturesReadInBankAndReturnToBankZero)
{
  // Three different bytes sit at 0x50, one per bank, so a read from the wrong bank shows up as a
  // wrong value; 0x11 in bank 0 is the decoy.
  chip.setReg(1, 0x50, 0x2D);
  chip.setReg(2, 0x50, 0xF6);
  chip.setReg(0, 0x50, 0x11);
  BankedTemp temps[BANKED_TEMP_COUNT];
  ReadBankedTemps(temps);
  EXPECT_EQ(temps[0].sensor, 2);
  EXPECT_FALSE(temps[0].stopped);
  EXPECT_EQ(temps[0].raw, 0x2Du);
  EXPECT_EQ(temps[1].sensor, 3);
  EXPECT_FALSE(temps[1].stopped);
  EXPECT_EQ(temps[1].raw, 0xF6u);
  // Each temperature is read while its own bank is selected.
  EXPECT_EQ(chip.trace(),
            (std::vector<PortAccess>{Out(0x295, 0x4E), Out(0x296, 0x81), Out(0x295, 0x52), In(0x296, 0),
                                     Out(0x295, 0x50), In(0x296, 0x2D), Out(0x295, 0x4E), Out(0x296, 0x82),
                                     Out(0x295, 0x52), In(0x296, 0), Out(0x295, 0x50), In(0x296, 0xF6),
                                     Out(0x295, 0x4E), Out(0x296, 0x80)}));
  // The low three bits choose the bank, so 0x80 is bank 0 with bit 7 set, the same value the model
  // has after a reset.
  EXPECT_EQ(chip.bankSelect(), 0x80);
}

TEST_F(ChipTest, StoppedSensorsAreNotReadButBankStillReset)
{
  chip.setReg(1, 0x52, 0x01);
  chip.setReg(2, 0x52, 0x03);
  BankedTemp temps[BANKED_TEMP_COUNT];
  ReadBankedTemps(temps);
  EXPECT_TRUE(temps[0].stopped);
  EXPECT_TRUE(temps[1].stopped);
  // Bit 0 is set in both 0x01 and 0x03, so register 0x50 is never addressed, yet the closing write
  // of 0x80 still happens.
  EXPECT_EQ(chip.trace(),
            (std::vector<PortAccess>{Out(0x295, 0x4E), Out(0x296, 0x81), Out(0x295, 0x52), In(0x296, 0x01),
                                     Out(0x295, 0x4E), Out(0x296, 0x82), Out(0x295, 0x52), In(0x296, 0x03),
                                     Out(0x295, 0x4E), Out(0x296, 0x80)}));
  EXPECT_EQ(chip.bankSelect(), 0x80);
}

TEST_F(ChipTest, OneStoppedSensorLeavesTheOtherRead)
{
  // Every bit except bit 0 is set, which shows that bit 0 alone marks a stopped sensor.
  chip.setReg(1, 0x52, 0xFE);
  chip.setReg(1, 0x50, 0x2D);
  chip.setReg(2, 0x52, 0x01);
  BankedTemp temps[BANKED_TEMP_COUNT];
  ReadBankedTemps(temps);
  EXPECT_FALSE(temps[0].stopped);
  EXPECT_EQ(temps[0].raw, 0x2Du);
  EXPECT_TRUE(temps[1].stopped);
}

// The register tables: every fan and rail once, with its own register.
TEST(RegisterTables, EachChannelHasItsRegisters)
{
  struct FanCase { int fan; unsigned divisor, count; };
  // Fans 1 and 2 share divisor register 0x47, while each fan has a count register of its own.
  const FanCase fans[] = {{FAN_1, 0x47, 0x28}, {FAN_2, 0x47, 0x29}, {FAN_3, 0x4B, 0x2A}};
  for (const FanCase &c : fans) {
    EXPECT_EQ(FanRegistersOf(c.fan).fan, c.fan);
    EXPECT_EQ(FanRegistersOf(c.fan).divisorReg, c.divisor) << "fan " << c.fan;
    EXPECT_EQ(FanRegistersOf(c.fan).countReg, c.count) << "fan " << c.fan;
  }
  struct RailCase { int rail; unsigned reg; };
  const RailCase rails[] = {{RAIL_VCORE, 0x20}, {RAIL_3V3, 0x22},    {RAIL_5V, 0x23},
                            {RAIL_12V, 0x24},   {RAIL_NEG12V, 0x25}, {RAIL_NEG5V, 0x26}};
  for (const RailCase &c : rails)
    EXPECT_EQ(RailRegisterOf(c.rail), c.reg) << "rail " << c.rail;
}

// Conversions.

TEST(FanTest, Divisors)
{
  struct Case { int channel; unsigned r; int divisor; };
  // The divisor is 2 to the power of a two-bit field: bits 4-5 for fan 1, bits 6-7 for fans 2 and
  // 3. 0xCF sets everything but fan 1's field and gives 1; 0x7F leaves 01 in fan 3's field and
  // gives 2.
  const Case cases[] = {
      {FAN_1, 0x00, 1}, {FAN_1, 0x10, 2}, {FAN_1, 0x20, 4}, {FAN_1, 0x30, 8}, {FAN_1, 0xCF, 1},
      {FAN_2, 0x00, 1}, {FAN_2, 0x40, 2}, {FAN_2, 0x80, 4}, {FAN_2, 0xC0, 8}, {FAN_2, 0x3F, 1},
      {FAN_3, 0xC0, 8}, {FAN_3, 0x7F, 2},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FanDivisor(c.channel, c.r), c.divisor) << "channel " << c.channel << " r " << c.r;
}

TEST(FanTest, Rpm)
{
  struct Case { unsigned count; int divisor; int rpm; };
  // The result is 1350000 / (count * divisor), truncated: 254 * 8 = 2032 gives 664. Counts 0 and
  // 255 yield no reading whatever the divisor; 0 would otherwise divide by zero.
  const Case cases[] = {
      {150, 2, 4500}, {254, 8, 664}, {1, 1, 1350000}, {255, 1, FAN_NO_READING},
      {255, 8, FAN_NO_READING}, {0, 2, FAN_NO_READING}, {100, 4, 3375},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FanRpm(c.count, c.divisor), c.rpm) << "count " << c.count << " divisor " << c.divisor;
}

TEST(TemperatureTest, SignedDecoding)
{
  EXPECT_EQ(DecodeTemp8(0x00), 0);
  EXPECT_EQ(DecodeTemp8(0x7F), 127);
  EXPECT_EQ(DecodeTemp8(0x80), -128);
  // Two's complement: 0xF6 is 246, and 246 - 256 = -10.
  EXPECT_EQ(DecodeTemp8(0xF6), -10);
  EXPECT_EQ(DecodeTemp8(0xFF), -1);
}

TEST(TemperatureTest, FahrenheitTruncatesTowardZero)
{
  // The product is truncated before 32 is added: for -1, -9 / 5 gives -1 and so 31, whereas
  // truncating the full sum 30.2 would give 30.
  const int cases[][2] = {{-1, 31}, {25, 77}, {255, 491}, {240, 464}, {-18, 0}, {-17, 2}, {-19, -2},
                          {-10, 14}, {40, 104}, {-128, -198}};
  for (const auto &c : cases)
    EXPECT_EQ(ToFahrenheit(c[0]), c[1]) << c[0];
}

// Pads to six characters, so expected strings carry leading blanks, as in "  2.00".
std::string TwoDecimals(double v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%6.2f", v);
  return text;
}

TEST(RailTest, DefaultFactors)
{
  EXPECT_DOUBLE_EQ(RailVoltage(RAIL_VCORE, 125, CHIP_ID_NONE), 125 * 0.016);
  EXPECT_DOUBLE_EQ(RailVoltage(RAIL_5V, 188, CHIP_ID_NONE), 188 * 0.0265);
  EXPECT_DOUBLE_EQ(RailVoltage(RAIL_12V, 197, CHIP_ID_NONE), 197 * 0.061);
  EXPECT_DOUBLE_EQ(RailVoltage(RAIL_NEG12V, 213, CHIP_ID_NONE), 213 * -0.0564);
  EXPECT_EQ(TwoDecimals(RailVoltage(RAIL_VCORE, 125, CHIP_ID_NONE)), "  2.00");
  EXPECT_EQ(TwoDecimals(RailVoltage(RAIL_5V, 188, CHIP_ID_NONE)), "  4.98");
  EXPECT_EQ(TwoDecimals(RailVoltage(RAIL_12V, 197, CHIP_ID_NONE)), " 12.02");
  EXPECT_EQ(TwoDecimals(RailVoltage(RAIL_NEG12V, 213, CHIP_ID_NONE)), "-12.01");
}

TEST(RailTest, ChipId21ChangesOnlyNegativeRailsThroughSinglePrecision)
{
  // Compared exactly, since the rounding to float is what is tested. 75 * -0.3438 is -25.785, a
  // tie at two decimals: the double prints -25.79, but the float lies just on the other side and
  // prints -25.78. For -10.725 the shift goes the other way.
  EXPECT_EQ(RailVoltage(RAIL_NEG12V, 75, 0x21), (double)(float)(75 * -0.3438));
  EXPECT_EQ(RailVoltage(RAIL_NEG5V, 125, 0x21), (double)(float)(125 * -0.0858));
  EXPECT_EQ(TwoDecimals(RailVoltage(RAIL_NEG12V, 75, 0x21)), "-25.78");
  EXPECT_EQ(TwoDecimals(75 * -0.3438), "-25.79");
  EXPECT_EQ(TwoDecimals(RailVoltage(RAIL_NEG5V, 125, 0x21)), "-10.73");
  EXPECT_EQ(TwoDecimals(125 * -0.0858), "-10.72");
  EXPECT_EQ(TwoDecimals(RailVoltage(RAIL_NEG12V, 35, 0x21)), "-12.03");
  EXPECT_EQ(TwoDecimals(RailVoltage(RAIL_NEG5V, 58, 0x21)), " -4.98");
  // Other IDs and other rails keep the default factors.
  EXPECT_DOUBLE_EQ(RailVoltage(RAIL_NEG12V, 213, 0x30), 213 * -0.0564);
  EXPECT_DOUBLE_EQ(RailVoltage(RAIL_NEG5V, 200, 0x30), 200 * -0.0242);
  EXPECT_DOUBLE_EQ(RailVoltage(RAIL_12V, 197, 0x21), 197 * 0.061);
  EXPECT_DOUBLE_EQ(RailVoltage(RAIL_3V3, 206, 0x21), 206 * 0.016);
}

} // namespace
