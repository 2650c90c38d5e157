#include "decode.h"

namespace chipsim {

namespace {

// The longest instruction the processor accepts.
constexpr std::size_t kMaxLength = 15;

bool IgnorablePrefix(std::uint8_t b)
{
  switch (b) {
  case 0x66:  // operand size: the AL forms stay byte-wide
  case 0x67:  // address size: no memory operand
  case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:  // segment
    return true;
  default:
    return false;
  }
}

} // namespace

std::optional<PortInstruction> DecodePortInstruction(const std::uint8_t *code, std::size_t size)
{
  std::size_t limit = size < kMaxLength ? size : kMaxLength;
  std::size_t i = 0;
  while (i < limit && IgnorablePrefix(code[i]))
    i++;
  // A REX prefix may stand directly before the opcode; W widens nothing here.
  if (i < limit && (code[i] & 0xF0) == 0x40)
    i++;
  if (i >= limit)
    return std::nullopt;
  switch (code[i]) {
  case 0xEC:
    return PortInstruction{false, false, 0, i + 1};
  case 0xEE:
    return PortInstruction{true, false, 0, i + 1};
  case 0xE4:
  case 0xE6:
    if (i + 1 >= limit)
      return std::nullopt;
    return PortInstruction{code[i] == 0xE6, true, code[i + 1], i + 2};
  default:
    return std::nullopt;
  }
}

} // namespace chipsim
