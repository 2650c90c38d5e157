// chipsim: runs a program unchanged in front of an emulated LM78 / W83782D.
//
//   chipsim [--chip absent|lm78|w83782d] [--scenario FILE] [--trace FILE] -- PROGRAM [ARG...]
//
// The program is started under ptrace with a seccomp filter that answers
// ioperm() and iopl() with success without running them, so it believes it
// may use the in/out instructions. It may not: each one faults with a
// general-protection SIGSEGV. The runner catches that fault, decodes the
// instruction, answers it from the chip model, steps over it and lets the
// program go on as if the port had answered. No port is ever opened, and the
// program can get no other process to open one for it: it runs without the
// capabilities and the calls for that (seccomp_filter.h, tracer.cpp). Every
// process and thread it starts shares the one chip.
//
// Exit status: the program's own, 128+N when signal N killed it, 2 for a bad
// command line or scenario, 125 when the program could not be set up, 127
// when it could not be started.
#include "scenario.h"
#include "tracer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Usage(const char *why)
{
  if (why)
    std::fprintf(stderr, "chipsim: %s\n", why);
  std::fprintf(stderr,
               "usage: chipsim [--chip absent|lm78|w83782d] [--scenario FILE] [--trace FILE] -- PROGRAM [ARG...]\n");
  std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
  chipsim::RunOptions options;
  int i = 1;
  for (; i < argc; i++) {
    std::string arg = argv[i];
    auto value = [&](const char *name) -> std::string {
      std::string prefix = std::string(name) + "=";
      if (arg.rfind(prefix, 0) == 0)
        return arg.substr(prefix.size());
      if (i + 1 >= argc)
        Usage((std::string(name) + " needs a value").c_str());
      return argv[++i];
    };
    auto is = [&](const char *name) { return arg == name || arg.rfind(std::string(name) + "=", 0) == 0; };
    if (arg == "--") {
      i++;
      break;
    } else if (is("--chip")) {
      std::string word = value("--chip");
      auto type = chipsim::ParseChipType(word);
      if (!type)
        Usage(("unknown chip '" + word + "' (absent, lm78 or w83782d)").c_str());
      options.chip = *type;
    } else if (is("--scenario")) {
      options.scenarioPath = value("--scenario");
    } else if (is("--trace")) {
      options.tracePath = value("--trace");
    } else if (arg == "-h" || arg == "--help") {
      Usage(nullptr);
    } else {
      Usage(("unknown option '" + arg + "'").c_str());
    }
  }
  if (i >= argc)
    Usage("no program to run");
  for (; i < argc; i++)
    options.program.push_back(argv[i]);
  return chipsim::Run(options);
}
