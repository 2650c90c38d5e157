// The pieces of chipsim that need no traced program: the instruction
// decoder and the scenario parser.
#include "decode.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using chipmodel::ChipModel;
using chipmodel::ChipType;
using chipsim::DecodePortInstruction;

// Only the opcodes EC, EE, E4 and E6, which move a single byte through AL, may decode; wider,
// string and locked forms must come back empty, as must truncated ones. Each row is decoded on its
// own, straight from its byte vector.
TEST(Decode, ByteWidePortInstructions)
{
  struct Case {
    std::vector<std::uint8_t> code;
    bool ok;
    bool write;
    // True when the port number is the byte after the opcode (E4, E6). When false the port comes
    // from DX, so the row's port is only a filler 0.
    bool immediate;
    std::uint8_t port;
    // Counts prefixes and the immediate byte but nothing after the instruction: EC 90 gives 1, and
    // 66 48 E4 20 gives 4.
    std::size_t length;
  };
  // The two long rows sit on either side of the 15-byte limit: fourteen 66 prefixes and EC make 15
  // bytes and decode with length 15, while one more prefix makes 16 and is refused.
  const Case cases[] = {
      {{0xEC, 0x90}, true, false, false, 0, 1},            // in al,dx
      {{0xEE}, true, true, false, 0, 1},                   // out dx,al
      {{0xE4, 0x80}, true, false, true, 0x80, 2},          // in al,0x80
      {{0xE6, 0x61}, true, true, true, 0x61, 2},           // out 0x61,al
      {{0x66, 0xEC}, true, false, false, 0, 2},            // operand size: still AL
      {{0x3E, 0x67, 0xEE}, true, true, false, 0, 3},       // segment, address size
      {{0x48, 0xE6, 0x10}, true, true, true, 0x10, 3},     // REX.W
      {{0x66, 0x48, 0xE4, 0x20}, true, false, true, 0x20, 4},
      {{0xED}, false, false, false, 0, 0},                 // in eax,dx
      {{0x66, 0xED}, false, false, false, 0, 0},           // in ax,dx
      {{0xEF}, false, false, false, 0, 0},                 // out dx,eax
      {{0xE5, 0x80}, false, false, false, 0, 0},           // in eax,imm8
      {{0xE7, 0x80}, false, false, false, 0, 0},
      {{0x6C}, false, false, false, 0, 0},                 // insb
      {{0xF3, 0x6E}, false, false, false, 0, 0},           // rep outsb
      {{0xF0, 0xEC}, false, false, false, 0, 0},           // lock: not an in/out
      {{0x48, 0x66, 0xEC}, false, false, false, 0, 0},     // REX must come last
      {{0xE4}, false, false, false, 0, 0},                 // imm8 cut off
      {{0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0xEC}, true, false,
       false, 0, 15},
      {{0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0xEC}, false,
       false, false, 0, 0},                                // longer than 15 bytes
      {{0x0F, 0x0B}, false, false, false, 0, 0},           // ud2
      {{}, false, false, false, 0, 0},
  };
  for (const Case &c : cases) {
    // Labels the row in a failure message. The bytes are printed in decimal, so EC 90 shows as
    // "236 144 ".
    std::string hex;
    for (auto b : c.code)
      hex += std::to_string(b) + " ";
    // The last row passes size 0, for which data() may be null, so the size has to be checked
    // before a byte is read.
    auto insn = DecodePortInstruction(c.code.data(), c.code.size());
    // ASSERT and not EXPECT: an instruction decoded where none was expected would otherwise be
    // compared with the row's filler values below.
    ASSERT_EQ(insn.has_value(), c.ok) << hex;
    if (!insn)
      continue;
    EXPECT_EQ(insn->write, c.write) << hex;
    EXPECT_EQ(insn->immediatePort, c.immediate) << hex;
    if (c.immediate) {
      EXPECT_EQ(insn->port8, c.port) << hex;
    }
    EXPECT_EQ(insn->length, c.length) << hex;
  }
}

// The counterpart of the test above: port instructions that DecodePortInstruction does not take
// get a name and a length here. Forms it does take, such as EC or 66 E4 80, give an empty result,
// and so do instructions that touch no port.
TEST(Decode, OtherPortInstructionsAreNamed)
{
  struct Case {
    std::vector<std::uint8_t> code;
    const char *name;  // nullptr: not an unanswered port instruction
    std::size_t length;
  };
  // In these rows the 66 prefix alone picks the 16-bit name: ED and 48 ED are eax, 66 ED is ax,
  // and 66 48 EF stays ax. F2 and F3 are both named rep, and prefixes count towards the length.
  const Case cases[] = {
      {{0xED}, "in eax,dx", 1},
      {{0x66, 0xED}, "in ax,dx", 2},
      {{0x48, 0xED}, "in eax,dx", 2},               // REX.W widens nothing past 32 bits
      {{0x66, 0x48, 0xEF}, "out dx,ax", 3},
      {{0xEF}, "out dx,eax", 1},
      {{0xE5, 0x80}, "in eax,0x80", 2},
      {{0x66, 0xE7, 0x61}, "out 0x61,ax", 3},
      {{0xE5}, nullptr, 0},                         // imm8 cut off
      {{0x6C}, "insb", 1},
      {{0x6D}, "insd", 1},
      {{0x66, 0x6D}, "insw", 2},
      {{0x6E}, "outsb", 1},
      {{0x66, 0x6F}, "outsw", 2},
      {{0xF3, 0x6C}, "rep insb", 2},
      {{0xF2, 0x6E}, "rep outsb", 2},
      {{0xF3, 0x66, 0x6F}, "rep outsw", 3},
      {{0x3E, 0xF3, 0x48, 0x6F}, "rep outsd", 4},
      {{0xF3, 0xEC}, "rep in al,dx", 2},            // rep in front of a byte form
      {{0xEC}, nullptr, 0},                         // answered by the runner
      {{0x66, 0xE4, 0x80}, nullptr, 0},
      {{0x0F, 0x0B}, nullptr, 0},                   // ud2
      {{0xF3, 0x90}, nullptr, 0},                   // pause
      {{0x66, 0x66}, nullptr, 0},
      {{}, nullptr, 0},
  };
  for (const Case &c : cases) {
    std::string hex;
    for (auto b : c.code)
      hex += std::to_string(b) + " ";
    auto insn = chipsim::DescribeUnemulatedPortInstruction(c.code.data(), c.code.size());
    ASSERT_EQ(insn.has_value(), c.name != nullptr) << hex;
    if (!insn)
      continue;
    EXPECT_EQ(insn->name, c.name) << hex;
    EXPECT_EQ(insn->length, c.length) << hex;
  }
}

// Follows settings from text to registers: parse, apply to a fresh model, then read back through
// the index and data ports as a program would.
TEST(Scenario, SettingsReachTheChip)
{
  chipsim::Scenario s;
  std::string error;
  ASSERT_TRUE(chipsim::ParseScenario("# a board\n"
                                     "chip lm78\n"
                                     "chip w83782d   # the later line wins\n"
                                     "vendor 0x12 0x34\n"
                                     "chipid 0x21\n"
                                     "reg 0x27 40\n"
                                     "reg 1:0x50 -10\n"
                                     "reg 2:0x50 0xf6\n"
                                     "seq 0x28 1 2 3\n"
                                     "seq 0x29 7 8\n"
                                     "reg 0x29 9      # replaces the sequence\n"
                                     "\n   \t\n",
                                     "s.scn", s, error))
      << error;
  // Stops the test here if no chip line was taken, since the next line dereferences the optional.
  ASSERT_TRUE(s.chip.has_value());
  EXPECT_EQ(*s.chip, ChipType::W83782d);

  ChipModel chip;
  chipsim::ApplyScenario(s, ChipType::W83782d, chip);
  // Selects the register again on each call, so it doesn't matter what index the last access left.
  // Reading a register that has a sequence also moves that sequence on.
  auto read = [&](std::uint8_t reg) {
    chip.out(0x295, reg);
    return chip.in(0x296);
  };
  // Goes through the same index and data ports, so it leaves 0x4E selected. The low bits choose
  // the bank; bit 7 chooses which half of the vendor ID register 0x4F returns, the high one (0x12)
  // when set and the low one (0x34) when clear.
  auto bank = [&](std::uint8_t value) {
    chip.out(0x295, 0x4E);
    chip.out(0x296, value);
  };
  EXPECT_EQ(read(0x27), 40);
  EXPECT_EQ(read(0x58), 0x21);
  EXPECT_EQ(read(0x4F), 0x12);  // bank register at power-on: 0x80
  bank(0x00);
  EXPECT_EQ(read(0x4F), 0x34);
  bank(0x81);
  // Bank 1 with bit 7 still set. The scenario's -10 is stored as a two's complement byte: 256 - 10
  // = 246 = 0xF6.
  EXPECT_EQ(read(0x50), 0xF6);
  bank(0x82);
  EXPECT_EQ(read(0x50), 0xF6);
  bank(0x80);
  std::vector<int> fan1, fan2;
  // Four reads of a three-value sequence show the wrap to its start. The reads alternate between
  // the registers, so reading 0x29 must not advance 0x28.
  for (int i = 0; i < 4; i++) {
    fan1.push_back(read(0x28));
    fan2.push_back(read(0x29));
  }
  EXPECT_EQ(fan1, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(fan2, (std::vector<int>{9, 9, 9, 9}));
  // The runner reads every port itself; the model keeps no trace of it.
  EXPECT_TRUE(chip.trace().empty());
}

// Each row pairs one bad line with the exact message expected after the file and line prefix, so
// rewording a parser message means changing its row here.
TEST(Scenario, BadLinesNameFileAndLine)
{
  const std::pair<const char *, const char *> cases[] = {
      {"chip", "'chip' takes one word: absent, lm78 or w83782d"},
      {"chip lm78 w83782d", "'chip' takes one word: absent, lm78 or w83782d"},
      {"chip LM78", "unknown chip 'LM78' (absent, lm78 or w83782d)"},
      {"vendor 0x5C", "'vendor' takes two bytes: the high and the low half of the vendor ID"},
      {"vendor 0x5C 0xA3 0", "'vendor' takes two bytes: the high and the low half of the vendor ID"},
      {"vendor 0x5C 0x1A3", "bad value '0x1A3' (a byte: 0..255, 0x00..0xFF, or -128..-1)"},
      {"chipid", "'chipid' takes one byte"},
      {"chipid -129", "bad value '-129' (a byte: 0..255, 0x00..0xFF, or -128..-1)"},
      {"reg 0x27", "'reg' takes a register and one byte: reg [BANK:]REG VALUE"},
      {"reg 0x27 1 2", "'reg' takes a register and one byte: reg [BANK:]REG VALUE"},
      {"reg 0x27 forty", "bad value 'forty' (a byte: 0..255, 0x00..0xFF, or -128..-1)"},
      {"reg 0x27 0x", "bad value '0x' (a byte: 0..255, 0x00..0xFF, or -128..-1)"},
      {"reg 0x27 12abc", "bad value '12abc' (a byte: 0..255, 0x00..0xFF, or -128..-1)"},
      {"reg 0x100 1", "bad register '0x100' (0x00..0xFF)"},
      {"reg temp 1", "bad register 'temp' (0x00..0xFF)"},
      {"reg 8:0x50 1", "bad bank in '8:0x50' (0..7)"},
      {"reg :0x50 1", "bad bank in ':0x50' (0..7)"},
      {"reg 1:0x27 1", "register 0x27 is not banked: banks 1-7 hold only 0x50-0x5F"},
      {"reg 2:0x60 1", "register 0x60 is not banked: banks 1-7 hold only 0x50-0x5F"},
      {"seq 0x27", "'seq' takes a register and at least one byte: seq [BANK:]REG VALUE..."},
      {"seq 0x27 1 2 300", "bad value '300' (a byte: 0..255, 0x00..0xFF, or -128..-1)"},
      {"fan1 150", "unknown setting 'fan1' (chip, vendor, chipid, reg or seq)"},
  };
  for (const auto &[line, message] : cases) {
    // Fresh for each row, so that no setting or message from an earlier row can carry over.
    chipsim::Scenario s;
    std::string error;
    // The bad line is the third, after a good line and a comment, so the 3 expected below also
    // proves that comment lines are counted. The valid line after it must not rescue the parse or
    // replace the error.
    EXPECT_FALSE(chipsim::ParseScenario(std::string("chip w83782d\n# fine so far\n") + line + "\nreg 0x27 1\n",
                                        "board.scn", s, error))
        << line;
    EXPECT_EQ(error, std::string("board.scn:3: ") + message);
  }
}

} // namespace
