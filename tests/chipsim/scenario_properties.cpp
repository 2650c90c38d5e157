/*
 * Runs a text through ParseScenario and reports the first broken property as a message, with an
 * empty string meaning none was found. A rejected text is checked for an untouched output and a
 * well-formed error. An accepted one is checked for ranges, applied to fresh chip models, then
 * written out by WriteOut and parsed again. Same does the comparing on both paths, and
 * WithComments supplies a second text that must give the same result as the first.
 */
#include "scenario_properties.h"

#include "scenario.h"

#include <cstdio>
#include <sstream>

namespace chipsim {

namespace {

const char kName[] = "fuzz.scn";

std::string Hex(unsigned v)
{
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", v);
  return text;
}

// Bank 0 goes without a prefix: (0, 0x20) gives "0x20", (2, 0x50) gives "2:0x50".
std::string Location(int bank, unsigned reg) { return (bank ? std::to_string(bank) + ":" : "") + Hex(reg); }

// The scenario as text the parser reads back to the same scenario.
std::string WriteOut(const Scenario &s)
{
  std::string text;
  if (s.chip)
    text += std::string("chip ") + ChipTypeName(*s.chip) + "\n";
  // vendorLow is read on the strength of vendorHigh alone, so the caller must first rule out half
  // a pair, as CheckScenarioText does.
  if (s.vendorHigh)
    text += "vendor " + Hex(*s.vendorHigh) + " " + Hex(*s.vendorLow) + "\n";
  if (s.chipId)
    text += "chipid " + Hex(*s.chipId) + "\n";
  for (const auto &r : s.registers)
    text += "reg " + Location(r.bank, r.reg) + " " + std::to_string(r.value) + "\n";
  for (const auto &q : s.sequences) {
    text += "seq " + Location(q.bank, q.reg);
    for (auto v : q.values)
      text += " " + std::to_string(v);
    text += "\n";
  }
  return text;
}

bool Same(const Scenario &a, const Scenario &b)
{
  // The sizes are compared first because the loops below index b by a's size.
  if (a.chip != b.chip || a.vendorHigh != b.vendorHigh || a.vendorLow != b.vendorLow || a.chipId != b.chipId ||
      a.registers.size() != b.registers.size() || a.sequences.size() != b.sequences.size())
    return false;
  for (std::size_t i = 0; i < a.registers.size(); i++) {
    const auto &x = a.registers[i], &y = b.registers[i];
    if (x.bank != y.bank || x.reg != y.reg || x.value != y.value)
      return false;
  }
  for (std::size_t i = 0; i < a.sequences.size(); i++) {
    const auto &x = a.sequences[i], &y = b.sequences[i];
    if (x.bank != y.bank || x.reg != y.reg || x.values != y.values)
      return false;
  }
  return true;
}

bool Reachable(int bank, unsigned reg)
{
  return bank >= 0 && bank < chipmodel::kBanks && reg <= 0xFF && (bank == 0 || (reg >= 0x50 && reg <= 0x5F));
}

// The text's lines as getline gives them.
int LineCount(const std::string &text)
{
  // A final newline adds no line: "a\nb" and "a\nb\n" both count 2, and an empty text counts 0.
  std::istringstream lines(text);
  int n = 0;
  for (std::string line; std::getline(lines, line);)
    n++;
  return n;
}

// Every line with a comment after it; a line that already holds a '#'
// keeps only its own comment's start, so no setting is hidden.
std::string WithComments(const std::string &text)
{
  std::istringstream lines(text);
  std::string out;
  for (std::string line; std::getline(lines, line);)
    out += line + (line.find('#') == std::string::npos ? " # reg 0x20 1" : "") + "\n";
  return out;
}

} // namespace

std::string CheckScenarioText(const std::string &text)
{
  // The output starts with a known chip ID, so a parser that clears or fills it before rejecting
  // the text is noticed.
  Scenario sentinel;
  sentinel.chipId = 0x77;
  Scenario parsed = sentinel;
  std::string error;
  bool ok = ParseScenario(text, kName, parsed, error);

  if (!ok) {
    if (!Same(parsed, sentinel))
      return "a rejected text changed the output";
    std::string prefix = std::string(kName) + ":";
    if (error.rfind(prefix, 0) != 0)
      return "error without the file name: " + error;
    std::size_t colon = error.find(':', prefix.size());
    // npos must be tested first, since npos + 2 wraps round to 1 and would pass the size test.
    if (colon == std::string::npos || colon + 2 > error.size() || error.compare(colon, 2, ": ") != 0)
      return "error not NAME:LINE: message: " + error;
    std::string number = error.substr(prefix.size(), colon - prefix.size());
    // Nine digits at most keep std::stoi from throwing: 999999999 still fits a 32-bit int.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
      return "error without a line number: " + error;
    int line = std::stoi(number);
    if (line < 1 || line > LineCount(text))
      return "error names line " + number + " of " + std::to_string(LineCount(text)) + ": " + error;
    Scenario again;
    std::string againError;
    // WithComments keeps the number of lines, so even the line number in the error must stay the
    // same.
    if (ParseScenario(WithComments(text), kName, again, againError) || againError != error)
      return "a comment after each line changed the error: " + againError + " / " + error;
    return "";
  }

  for (const auto &r : parsed.registers)
    if (!Reachable(r.bank, r.reg))
      return "accepted register " + Location(r.bank, r.reg);
  for (const auto &q : parsed.sequences) {
    if (!Reachable(q.bank, q.reg))
      return "accepted sequence on " + Location(q.bank, q.reg);
    if (q.values.empty())
      return "accepted an empty sequence";
  }
  if (parsed.vendorHigh.has_value() != parsed.vendorLow.has_value())
    return "half a vendor ID";

  for (auto type : {chipmodel::ChipType::Absent, chipmodel::ChipType::Lm78, chipmodel::ChipType::W83782d}) {
    chipmodel::ChipModel chip;
    ApplyScenario(parsed, type, chip);
  }

  std::string written = WriteOut(parsed);
  Scenario back;
  if (!ParseScenario(written, kName, back, error))
    return "the written-out scenario does not parse: " + error + "\n" + written;
  if (!Same(back, parsed))
    return "the written-out scenario reads back differently:\n" + written;

  // This one starts empty while parsed began as the sentinel, so a chip ID left over from there
  // also shows up as a difference.
  Scenario commented;
  if (!ParseScenario(WithComments(text), kName, commented, error) || !Same(commented, parsed))
    return "a comment after each line changed the scenario";
  return "";
}

} // namespace chipsim
