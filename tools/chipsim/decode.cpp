#include "decode.h"

#include <cstdio>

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

std::optional<UnemulatedPortInstruction> DescribeUnemulatedPortInstruction(const std::uint8_t *code,
                                                                          std::size_t size)
{
  if (DecodePortInstruction(code, size))
    return std::nullopt;
  std::size_t limit = size < kMaxLength ? size : kMaxLength;
  bool word = false, rep = false;
  std::size_t i = 0;
  // Any prefixes in any order; the processor ignores a REX that is not last,
  // and a lock prefix makes it an invalid opcode that never gets here.
  for (; i < limit; i++) {
    std::uint8_t b = code[i];
    if (b == 0x66)
      word = true;
    else if (b == 0xF2 || b == 0xF3)
      rep = true;
    else if (!IgnorablePrefix(b) && b != 0xF0 && (b & 0xF0) != 0x40)
      break;
  }
  if (i >= limit)
    return std::nullopt;
  std::string wide = word ? "ax" : "eax";
  std::string port;
  std::size_t length = i + 1;
  std::uint8_t op = code[i];
  if (op >= 0xE4 && op <= 0xE7) {
    if (i + 1 >= limit)
      return std::nullopt;
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", code[i + 1]);
    port = text;
    length++;
  }
  std::string name;
  switch (op) {
  case 0xE4: name = "in al," + port; break;
  case 0xE5: name = "in " + wide + "," + port; break;
  case 0xE6: name = "out " + port + ",al"; break;
  case 0xE7: name = "out " + port + "," + wide; break;
  case 0xEC: name = "in al,dx"; break;
  case 0xED: name = "in " + wide + ",dx"; break;
  case 0xEE: name = "out dx,al"; break;
  case 0xEF: name = "out dx," + wide; break;
  case 0x6C: name = "insb"; break;
  case 0x6D: name = word ? "insw" : "insd"; break;
  case 0x6E: name = "outsb"; break;
  case 0x6F: name = word ? "outsw" : "outsd"; break;
  default: return std::nullopt;
  }
  return UnemulatedPortInstruction{(rep ? "rep " : "") + name, length};
}

} // namespace chipsim
