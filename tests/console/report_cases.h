// The boards of the console report test: each one's scenario, its byte-exact
// report and its exact port sequence, and the builders of those sequences.
// The machine-readable outputs are tested on the same boards.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// The expected texts show the degree sign as "°" (UTF-8 in the sources);
// the console writes byte 0xF8 outside UTF-8 locales.
std::string InCodePage(std::string text);

// Port sequences, built from the register exchanges the console performs.
using Trace = std::vector<std::string>;

std::string In(unsigned port, unsigned v);
std::string Out(unsigned port, unsigned v);
Trace operator+(Trace a, const Trace &b);

extern const Trace kRequest;
Trace Probe(unsigned data, unsigned index);
Trace Read(unsigned reg, unsigned v);
Trace Write(unsigned reg, unsigned v);
// The three fans (divisor register before each count) and the mainboard
// temperature.
Trace FansAndTemp1(unsigned div, unsigned fan1, unsigned fan2, unsigned div3, unsigned fan3, unsigned temp1);
extern const Trace kWinbondFound;
// One bank of the banked temperature sequence; a stopped sensor's
// temperature is not read.
Trace Bank(unsigned bank, unsigned config, unsigned temp = 0);
extern const Trace kBankZero;
Trace Rails(unsigned vcore, unsigned v33, unsigned v5, unsigned v12, unsigned vn12, unsigned vn5);

extern const std::string kBanner;
extern const std::string kFans;
extern const std::string kRailText;

struct Case {
  const char *name;
  std::string scenario;      // text of the scenario, or
  const char *shippedFile;   // a shipped scenario file
  std::string report;        // with ° for the degree sign
  Trace trace;
};

// The shipped W83782D board with `extra` lines overriding.
std::string Board(const std::string &extra);

std::vector<Case> Cases();

// Names a case in the test output.
void PrintTo(const Case &c, std::ostream *os);
