// For test and benchmark programs that execute in/out instructions
// themselves: they must only ever talk to the emulated chip. RequireChipsim()
// ends the program unless it is being traced by chipsim, so running one by
// hand on a real board cannot touch a port.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

inline void RequireChipsim(const char *program)
{
  std::ifstream status("/proc/self/status");
  std::string line, tracer = "0";
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0)
      tracer = line.substr(line.find_first_not_of(" \t", 10));
  std::string comm;
  if (tracer != "0") {
    std::ifstream name("/proc/" + tracer + "/comm");
    std::getline(name, comm);
  }
  if (comm != "chipsim") {
    std::fprintf(stderr, "%s: uses the I/O ports directly; run it only under chipsim\n", program);
    std::exit(2);
  }
}

// The byte-wide instructions chipsim answers, for those programs to use once
// RequireChipsim() has let them go on.
inline std::uint8_t In(std::uint16_t port)
{
  std::uint8_t v;
  asm volatile("inb %w1, %b0" : "=a"(v) : "d"(port));
  return v;
}

inline void Out(std::uint16_t port, std::uint8_t v) { asm volatile("outb %b0, %w1" : : "a"(v), "d"(port)); }
