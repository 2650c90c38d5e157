// The value fields after one refresh pass, byte for byte as the dialog holds
// them (code page 850, degree sign 0xF8), and the port accesses of a pass.
#include "desktop_fixture.h"

#include <array>

using chipmodel::ChipModel;
using chipmodel::ChipType;
using chipmodel::PortAccess;

namespace {

// Holds bare pointers, so comparing two of these arrays would compare addresses, not texts.
typedef std::array<const char *, 12> Fields;

// The board every case starts from; each case changes what it is about.
//   fans: divisors 2, 2, 4 and counts 150, 135, 100
//   temperatures: mainboard 40, bank 1 0xF6 (-10), bank 2 0x2D (45)
//   rails: 125, 206, 188, 197, 75, 125
void BaseBoard(ChipModel &chip, ChipType type)
{
  // The reset comes first, so that what an earlier case changed does not reach the next one.
  chip.reset(type);
  // Each fan has a two-bit field n that means divisor 1 << n. 0x50 holds 1 in bits 4-5 and 1 in
  // bits 6-7, so fans 1 and 2 divide by 2; 0x80 in register 0x4B holds 2 in bits 6-7, so fan 3
  // divides by 4.
  chip.setReg(0, 0x47, 0x50);
  chip.setReg(0, 0x4B, 0x80);
  // These counts give 1350000 / (150 * 2) = 4500, 1350000 / (135 * 2) = 5000 and 1350000 / (100 *
  // 4) = 3375 rpm.
  chip.setReg(0, 0x28, 150);
  chip.setReg(0, 0x29, 135);
  chip.setReg(0, 0x2A, 100);
  chip.setReg(0, 0x27, 40);
  if (type == ChipType::W83782d) {
    chip.setReg(1, 0x50, 0xF6);
    chip.setReg(2, 0x50, 0x2D);
  }
  const unsigned rails[6] = {125, 206, 188, 197, 75, 125};
  // Index 0 goes to register 0x20 and index 1 to 0x22, up to index 5 at 0x26; register 0x21 is
  // skipped.
  for (int i = 0; i < 6; i++)
    chip.setReg(0, (std::uint8_t)(0x20 + (i == 0 ? 0 : i + 1)), (std::uint8_t)rails[i]);
  chip.setReg(0, 0x4E, 0x80);
}

struct ReadoutCase {
  const char *name;
  ChipType type;
  // Applied after BaseBoard and before the pass, so it sees the complete base board.
  std::function<void(ChipModel &)> change;
  // Copied to the global Options; without OPT_CELSIUS the fields are in Fahrenheit.
  ULONG options;
  Fields expected;
};

// A real function rather than an empty std::function, which would throw when the test calls it.
void NoChange(ChipModel &) {}

// The degree byte and the unit are separate literals because C and F are hexadecimal digits:
// written together, "\xF8C" would be read as one escape. The third temperature shows "n/a" when it
// is below zero, while the second shows its negative value. Rail texts are padded to a fixed
// width, so their leading spaces count.
const ReadoutCase kReadoutCases[] = {
    {"W83782D, chip ID 0x30, Celsius", ChipType::W83782d, NoChange, OPT_CELSIUS | OPT_TITLEBAR,
     {"4500 rpm", "5000 rpm", "3375 rpm", "40 \xF8" "C", "-10 \xF8" "C", "45 \xF8" "C", "  2.00V", "  3.30V",
      "  4.98V", " 12.02V", " -4.23V", " -3.02V"}},
    {"W83782D, chip ID 0x30, Fahrenheit", ChipType::W83782d, NoChange, OPT_TITLEBAR,
     {"4500 rpm", "5000 rpm", "3375 rpm", "104 \xF8" "F", "14 \xF8" "F", "113 \xF8" "F", "  2.00V", "  3.30V",
      "  4.98V", " 12.02V", " -4.23V", " -3.02V"}},
    // Only the two negative rails change, and through single precision:
    // the double products would show -25.79 and -10.72.
    {"W83782D, chip ID 0x21", ChipType::W83782d, [](ChipModel &c) { c.setChipId(0x21); }, OPT_CELSIUS,
     {"4500 rpm", "5000 rpm", "3375 rpm", "40 \xF8" "C", "-10 \xF8" "C", "45 \xF8" "C", "  2.00V", "  3.30V",
      "  4.98V", " 12.02V", "-25.78V", "-10.73V"}},
    // An LM78 has no chip ID, whatever its register 0x58 holds.
    {"LM78", ChipType::Lm78, [](ChipModel &c) { c.setReg(0, 0x58, 0x21); }, OPT_CELSIUS,
     {"4500 rpm", "5000 rpm", "3375 rpm", "40 \xF8" "C", "n/a", "n/a", "  2.00V", "  3.30V", "  4.98V",
      " 12.02V", " -4.23V", " -3.02V"}},
    {"Winbond vendor low byte wrong: read as LM78", ChipType::W83782d,
     [](ChipModel &c) {
       // The chip ID would select other factors for the negative rails, but the expected -4.23 and
       // -3.02 show that it has no effect once the vendor check fails.
       c.setVendorId(0x5C, 0x12);
       c.setChipId(0x21);
     },
     OPT_CELSIUS,
     {"4500 rpm", "5000 rpm", "3375 rpm", "40 \xF8" "C", "n/a", "n/a", "  2.00V", "  3.30V", "  4.98V",
      " 12.02V", " -4.23V", " -3.02V"}},
    {"both processor sensors stopped", ChipType::W83782d,
     [](ChipModel &c) {
       c.setReg(1, 0x52, 0x01);
       // The extra bit 1 shows that other configuration bits do not matter when bit 0 is set.
       c.setReg(2, 0x52, 0x03);
     },
     OPT_CELSIUS,
     {"4500 rpm", "5000 rpm", "3375 rpm", "40 \xF8" "C", "n/a", "n/a", "  2.00V", "  3.30V", "  4.98V",
      " 12.02V", " -4.23V", " -3.02V"}},
    // Only bit 0 stops a sensor.
    {"sensor 2 stopped, sensor 3 configured but running", ChipType::W83782d,
     [](ChipModel &c) {
       c.setReg(1, 0x52, 0x01);
       c.setReg(2, 0x52, 0xFE);
     },
     OPT_CELSIUS,
     {"4500 rpm", "5000 rpm", "3375 rpm", "40 \xF8" "C", "n/a", "45 \xF8" "C", "  2.00V", "  3.30V", "  4.98V",
      " 12.02V", " -4.23V", " -3.02V"}},
    {"temperature 3 below zero, Celsius", ChipType::W83782d, [](ChipModel &c) { c.setReg(2, 0x50, 0xF6); },
     OPT_CELSIUS,
     {"4500 rpm", "5000 rpm", "3375 rpm", "40 \xF8" "C", "-10 \xF8" "C", "n/a", "  2.00V", "  3.30V",
      "  4.98V", " 12.02V", " -4.23V", " -3.02V"}},
    // The test is made after conversion: -19 C is -2 F, -18 C is 0 F.
    {"temperature 3 -19 C in Fahrenheit", ChipType::W83782d, [](ChipModel &c) { c.setReg(2, 0x50, 0xED); }, 0,
     {"4500 rpm", "5000 rpm", "3375 rpm", "104 \xF8" "F", "14 \xF8" "F", "n/a", "  2.00V", "  3.30V",
      "  4.98V", " 12.02V", " -4.23V", " -3.02V"}},
    {"temperature 3 -18 C in Fahrenheit", ChipType::W83782d, [](ChipModel &c) { c.setReg(2, 0x50, 0xEE); }, 0,
     {"4500 rpm", "5000 rpm", "3375 rpm", "104 \xF8" "F", "14 \xF8" "F", "0 \xF8" "F", "  2.00V", "  3.30V",
      "  4.98V", " 12.02V", " -4.23V", " -3.02V"}},
    // Mainboard unsigned, the banked ones signed.
    {"temperature extremes, Fahrenheit", ChipType::W83782d,
     [](ChipModel &c) {
       // 0xF0 is read as 240, giving 432 + 32 = 464. 0x80 is -128, giving -230 + 32 = -198 after
       // truncation, and 0x7F is 127, giving 228 + 32 = 260.
       c.setReg(0, 0x27, 0xF0);
       c.setReg(1, 0x50, 0x80);
       c.setReg(2, 0x50, 0x7F);
     },
     0,
     {"4500 rpm", "5000 rpm", "3375 rpm", "464 \xF8" "F", "-198 \xF8" "F", "260 \xF8" "F", "  2.00V",
      "  3.30V", "  4.98V", " 12.02V", " -4.23V", " -3.02V"}},
    // Count 255: the counter ran over. Count 0 cannot come from a turning
    // fan and would divide by zero.
    {"fans without reading", ChipType::W83782d,
     [](ChipModel &c) {
       c.setReg(0, 0x28, 255);
       c.setReg(0, 0x29, 0);
       // Clears the third fan's divisor bits, so it divides by 1, and count 1 then gives the full
       // 1350000 rpm.
       c.setReg(0, 0x4B, 0x00);
       c.setReg(0, 0x2A, 1);
     },
     OPT_CELSIUS,
     {"n/a", "n/a", "1350000 rpm", "40 \xF8" "C", "-10 \xF8" "C", "45 \xF8" "C", "  2.00V", "  3.30V",
      "  4.98V", " 12.02V", " -4.23V", " -3.02V"}},
    {"fan divisors 8", ChipType::W83782d,
     [](ChipModel &c) {
       // Both fields hold 3, so fans 1 and 2 divide by 8: 1350000 / (254 * 8) = 664 and 1350000 /
       // (135 * 8) = 1250. The third, 1350000 / (100 * 8) = 1687.5, loses its fraction.
       c.setReg(0, 0x47, 0xF0);
       c.setReg(0, 0x4B, 0xC0);
       c.setReg(0, 0x28, 254);
     },
     OPT_CELSIUS,
     {"664 rpm", "1250 rpm", "1687 rpm", "40 \xF8" "C", "-10 \xF8" "C", "45 \xF8" "C", "  2.00V", "  3.30V",
      "  4.98V", " 12.02V", " -4.23V", " -3.02V"}},
};

// Loads the main dialog without running it, so a test calls UpdateReadouts itself and reads the
// fields straight after.
class ReadoutTest : public DesktopTest {
protected:
  void SetUp() override
  {
    DesktopTest::SetUp();
    // The main dialog on the default procedure: no chip test, no settings,
    // no timer; only the fields that the pass writes.
    dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, IDD_MAIN, NULL);
    ASSERT_NE(dlg, NULLHANDLE);
  }
  // The window goes before the base class removes the hooks and the profile folder, the reverse of
  // SetUp.
  void TearDown() override
  {
    WinDestroyWindow(dlg);
    DesktopTest::TearDown();
  }
  // The returned pointers point into `texts` and hold only until the next call, which overwrites
  // those strings.
  Fields ReadFields()
  {
    for (int i = 0; i < 12; i++)
      texts[i] = DlgItemText(dlg, kReadoutFields[i]);
    Fields f;
    for (int i = 0; i < 12; i++)
      f[i] = texts[i].c_str();
    return f;
  }
  // Compares the std::string copies in `texts`, so contents are compared, not pointers. EXPECT
  // goes on after a mismatch, so one bad field does not hide the others.
  void ExpectFields(const Fields &expected, const char *name)
  {
    ReadFields();
    for (int i = 0; i < 12; i++)
      EXPECT_EQ(texts[i], expected[i]) << name << ", field " << kReadoutFields[i];
  }
  HWND dlg = NULLHANDLE;
  std::string texts[12];
};

// All cases share one dialog, so each pass must also overwrite what the case before it left in the
// fields.
TEST_F(ReadoutTest, FieldTextsOfOnePass)
{
  for (const ReadoutCase &c : kReadoutCases) {
    BaseBoard(chip, c.type);
    c.change(chip);
    Options = c.options;
    UpdateReadouts(dlg);
    ExpectFields(c.expected, c.name);
  }
}

// Nothing survives a pass: a sensor that stops, or a chip that no longer
// identifies as a Winbond, changes the next pass's fields, and the chip-ID
// factors go with the identification.
TEST_F(ReadoutTest, NextPassForgetsWhatTheLastOneFound)
{
  BaseBoard(chip, ChipType::W83782d);
  chip.setChipId(0x21);
  Options = OPT_CELSIUS;
  UpdateReadouts(dlg);
  ExpectFields({"4500 rpm", "5000 rpm", "3375 rpm", "40 \xF8" "C", "-10 \xF8" "C", "45 \xF8" "C", "  2.00V",
                "  3.30V", "  4.98V", " 12.02V", "-25.78V", "-10.73V"},
               "first pass");

  // Stops the sensor of bank 1 alone; the one in bank 2 must keep its reading.
  chip.setReg(1, 0x52, 0x01);
  UpdateReadouts(dlg);
  EXPECT_EQ(DlgItemText(dlg, IDC_TEMP2), "n/a");
  EXPECT_EQ(DlgItemText(dlg, IDC_TEMP3), "45 \xF8" "C");

  // The chip ID is still 0x21 here, yet the negative rails must return to -4.23 and -3.02, because
  // the vendor check now fails.
  chip.setVendorId(0x12, 0x34);
  UpdateReadouts(dlg);
  ExpectFields({"4500 rpm", "5000 rpm", "3375 rpm", "40 \xF8" "C", "n/a", "n/a", "  2.00V", "  3.30V",
                "  4.98V", " 12.02V", " -4.23V", " -3.02V"},
               "after the chip stopped identifying");
}

TEST(FormatFanTest, TextForCountAndDivisor)
{
  struct {
    unsigned count;
    int divisor;
    const char *text;
  } cases[] = {{150, 2, "4500 rpm"}, {254, 8, "664 rpm"}, {1, 1, "1350000 rpm"}, {255, 1, "n/a"},
               {255, 8, "n/a"},      {0, 2, "n/a"}};
  for (const auto &c : cases) {
    // A preset text makes a call that writes nothing fail the comparison.
    char text[32] = "unchanged";
    FormatFan(text, sizeof text, c.count, c.divisor);
    EXPECT_STREQ(text, c.text) << "count " << c.count << " divisor " << c.divisor;
  }
}

// ---------------------------------------------------------- port order

PortAccess Out(unsigned port, unsigned value) { return {true, (std::uint16_t)port, (std::uint8_t)value}; }
// The first member tells the direction: false for a read, true for a write as in Out.
PortAccess In(unsigned port, unsigned value) { return {false, (std::uint16_t)port, (std::uint8_t)value}; }

// A register read and a register write as the bus sees them.
void Read(std::vector<PortAccess> &t, unsigned reg, unsigned value)
{
  t.push_back(Out(0x295, reg));
  t.push_back(In(0x296, value));
}
void Write(std::vector<PortAccess> &t, unsigned reg, unsigned value)
{
  t.push_back(Out(0x295, reg));
  t.push_back(Out(0x296, value));
}

// The values repeat those of BaseBoard and must change with them. Register 0x47 is read again for
// the second fan, even though it holds the divisors of both.
void FanReads(std::vector<PortAccess> &t)
{
  Read(t, 0x47, 0x50);
  Read(t, 0x28, 150);
  Read(t, 0x47, 0x50);
  Read(t, 0x29, 135);
  Read(t, 0x4B, 0x80);
  Read(t, 0x2A, 100);
}

// The mainboard temperature comes after the vendor check and any banks, not straight after the
// fans as in the console's sequence.
void MainboardAndRails(std::vector<PortAccess> &t)
{
  Read(t, 0x27, 40);
  Read(t, 0x20, 125);
  Read(t, 0x22, 206);
  Read(t, 0x23, 188);
  Read(t, 0x24, 197);
  Read(t, 0x25, 75);
  Read(t, 0x26, 125);
}

// The flags concern banks 1 and 2, which feed the second and third temperature fields.
std::vector<PortAccess> WinbondPass(bool stopped2, bool stopped3)
{
  std::vector<PortAccess> t;
  FanReads(t);
  Write(t, 0x4E, 0x80);
  Read(t, 0x4F, 0x5C);
  Write(t, 0x4E, 0x00);
  Read(t, 0x4F, 0xA3);
  // The chip ID is read only after both vendor bytes have matched.
  Read(t, 0x58, 0x30);
  // Bit 7 stays set and the low bits hold the bank: 0x81 for bank 1, 0x82 for bank 2.
  Write(t, 0x4E, 0x81);
  Read(t, 0x52, stopped2 ? 1 : 0);
  // A stopped sensor costs one register read less, because its temperature is not fetched.
  if (!stopped2)
    Read(t, 0x50, 0xF6);
  Write(t, 0x4E, 0x82);
  Read(t, 0x52, stopped3 ? 1 : 0);
  if (!stopped3)
    Read(t, 0x50, 0x2D);
  // Back to bank 0 before the mainboard and rail registers are read.
  Write(t, 0x4E, 0x80);
  MainboardAndRails(t);
  return t;
}

// The high vendor byte does not match, so the low byte, the chip ID and the banks are all left
// out.
std::vector<PortAccess> Lm78Pass()
{
  std::vector<PortAccess> t;
  FanReads(t);
  Write(t, 0x4E, 0x80);
  Read(t, 0x4F, 0x00);
  MainboardAndRails(t);
  return t;
}

TEST_F(ReadoutTest, PortAccessesOfOnePassInOrder)
{
  struct {
    const char *name;
    ChipType type;
    // These must agree with the arguments given to WinbondPass in the same row: they set up the
    // chip, the arguments build the expectation.
    bool stopped2, stopped3;
    std::vector<PortAccess> expected;
  } cases[] = {
      {"W83782D, both sensors running", ChipType::W83782d, false, false, WinbondPass(false, false)},
      {"W83782D, sensor 2 stopped", ChipType::W83782d, true, false, WinbondPass(true, false)},
      {"W83782D, both sensors stopped", ChipType::W83782d, true, true, WinbondPass(true, true)},
      {"LM78", ChipType::Lm78, false, false, Lm78Pass()},
  };
  for (const auto &c : cases) {
    BaseBoard(chip, c.type);
    if (c.stopped2)
      chip.setReg(1, 0x52, 1);
    if (c.stopped3)
      chip.setReg(2, 0x52, 1);
    // Cleared after the board is set up, so that the trace holds just the accesses of the pass.
    chip.clearTrace();
    UpdateReadouts(dlg);
    EXPECT_EQ(chip.trace(), c.expected) << c.name;
    // Every pass leaves the bank register selecting bank 0.
    if (c.type == ChipType::W83782d) {
      // The mask keeps the bank number and ignores bit 7, which is still set after the last write
      // of 0x80.
      EXPECT_EQ(chip.bankSelect() & 0x07, 0) << c.name;
    }
  }
}

} // namespace
