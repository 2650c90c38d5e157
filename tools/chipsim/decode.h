// Recognises the byte-wide port instructions that fault in a process
// without I/O privilege.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace chipsim {

struct PortInstruction {
  bool write;          // out (true) or in (false)
  bool immediatePort;  // port from the imm8 operand (E4/E6) or from DX (EC/EE)
  std::uint8_t port8;  // the imm8 operand when immediatePort
  std::size_t length;  // bytes, prefixes included
};

// Decodes `in al,dx` (EC), `out dx,al` (EE), `in al,imm8` (E4) and
// `out imm8,al` (E6) at the start of code[0..size). Operand-size,
// address-size, segment and REX prefixes change nothing for these forms and
// are skipped. Anything else, the word and dword forms and the string forms
// included, gives nullopt.
std::optional<PortInstruction> DecodePortInstruction(const std::uint8_t *code, std::size_t size);

// Names any other port instruction at the start of code[0..size), which the
// runner cannot answer: the word and dword forms of in/out (with or without
// an operand-size or REX prefix) and the string forms ins/outs, with or
// without rep. length counts its bytes, prefixes and imm8 included; name is
// in the processor manual's terms, "in ax,dx" or "rep outsb". nullopt for
// anything that is not a port instruction, and for the forms
// DecodePortInstruction takes.
struct UnemulatedPortInstruction {
  std::string name;
  std::size_t length;
};
std::optional<UnemulatedPortInstruction> DescribeUnemulatedPortInstruction(const std::uint8_t *code,
                                                                          std::size_t size);

} // namespace chipsim
