// For test and benchmark programs that execute in/out instructions
// themselves: they must only ever talk to the emulated chip. RequireChipsim()
// ends the program unless it is being traced by chipsim, so running one by
// hand on a real board cannot touch a port.
#pragma once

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
