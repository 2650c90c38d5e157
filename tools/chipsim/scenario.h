// Scenario files: what the emulated chip holds.
//
// A scenario is plain text, one setting per line; '#' starts a comment.
//
//   chip w83782d              absent, lm78 or w83782d
//   vendor 0x5C 0xA3          vendor ID bytes at 0x4F (high half, low half)
//   chipid 0x30               chip ID register 0x58
//   reg 0x28 150              bank 0 register 0x28 holds 150
//   reg 1:0x50 45             register 0x50 of bank 1 holds 45
//   seq 0x27 40 41 42         successive reads of 0x27 give 40, 41, 42, 40, ...
//
// Numbers are decimal or 0x-prefixed hex. Byte values run 0..255; -128..-1
// stand for their two's complement byte, which suits the signed temperature
// registers. Banks 1..7 hold only the banked registers 0x50..0x5F. Later
// lines override earlier ones. On a W83782D register 0x4F shows the vendor
// line's bytes whatever a reg line says; on an LM78 it is a plain register.
#pragma once

#include "chip_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace chipsim {

struct Scenario {
  struct Register {
    int bank;
    std::uint8_t reg;
    std::uint8_t value;
  };
  struct Sequence {
    int bank;
    std::uint8_t reg;
    std::vector<std::uint8_t> values;
  };
  std::optional<chipmodel::ChipType> chip;
  std::optional<std::uint8_t> vendorHigh, vendorLow;
  std::optional<std::uint8_t> chipId;
  std::vector<Register> registers;
  std::vector<Sequence> sequences;
};

// Parses scenario text. On the first bad line returns false and sets error
// to "NAME:LINE: message".
bool ParseScenario(const std::string &text, const std::string &name, Scenario &out, std::string &error);

// Reads and parses a scenario file; errors as above, "NAME: cannot read: why",
// or "NAME: not a regular file" for a folder, FIFO, device or socket.
bool LoadScenario(const std::string &path, Scenario &out, std::string &error);

// Puts the chip into its power-on state for `type` and then applies the
// scenario's settings (the scenario's own chip line is not looked at here).
void ApplyScenario(const Scenario &scenario, chipmodel::ChipType type, chipmodel::ChipModel &chip);

std::optional<chipmodel::ChipType> ParseChipType(const std::string &word);
const char *ChipTypeName(chipmodel::ChipType type);

} // namespace chipsim
