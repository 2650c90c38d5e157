// The scenario parser against a few thousand generated texts, each from a
// fixed seed so that a failure repeats: random bytes, random lines of the
// scenario language with good and bad words, and the shipped scenarios with
// bytes, words and lines changed. Every text must keep the properties of
// CheckScenarioText; the sanitizer build also stops at any memory error or
// undefined behaviour on the way.
#include "scenario.h"
#include "scenario_properties.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rng = std::mt19937;

std::size_t Below(Rng &rng, std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

template <typename T, std::size_t N>
const T &Pick(Rng &rng, const T (&items)[N])
{
  return items[Below(rng, N)];
}

// The text with its unprintable bytes spelt out, for a failure message.
std::string Shown(const std::string &text)
{
  std::string out;
  for (unsigned char c : text) {
    if (c == '\n')
      out += "\\n\n";
    else if (c >= 0x20 && c < 0x7F && c != '\\')
      out += static_cast<char>(c);
    else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string RandomBytes(Rng &rng)
{
  static const char common[] = "reg seq chip vendor chipid 0x1:5FfF-#\n\t \r";
  std::string text(Below(rng, 200), '\0');
  for (char &c : text)
    c = Below(rng, 3) ? common[Below(rng, sizeof common - 1)] : static_cast<char>(Below(rng, 256));
  return text;
}

std::string Number(Rng &rng)
{
  static const char *const fixed[] = {"0", "255", "256", "-1", "-128", "-129", "-0", "0x", "0x0", "0xFF", "0x100",
                                      "0X5c", "-0x80", "-0x81", "0xffffffff", "99999999", "999999999", "007",
                                      "+1", "1e2", "0x-1", "--1", "", "-", "0x7FFFFFFFFFFFFFFF",
                                      "0x10000000000000000", "99999999999999999999", "-9223372036854775808"};
  switch (Below(rng, 3)) {
  case 0:
    return Pick(rng, fixed);
  case 1:
    return std::to_string(static_cast<long>(Below(rng, 700)) - 300);
  default: {
    static const char digits[] = "0123456789abcdefABCDEFgx";
    std::string hex = Below(rng, 2) ? "0x" : "0X";
    for (std::size_t n = Below(rng, 20); n > 0; n--)
      hex += digits[Below(rng, sizeof digits - 1)];
    return hex;
  }
  }
}

std::string Word(Rng &rng)
{
  static const char *const words[] = {"chip",   "vendor", "chipid", "reg",    "seq",  "absent", "lm78",
                                      "w83782d", "W83782D", "lm", ":",     "1:",   "#",      "regs"};
  switch (Below(rng, 4)) {
  case 0:
    return Pick(rng, words);
  case 1: {  // a banked register, mostly near the banks' edges
    if (Below(rng, 2))
      return Number(rng) + ":" + Number(rng);
    char location[32];
    std::snprintf(location, sizeof location, "%d:0x%02zX", static_cast<int>(Below(rng, 11)) - 1, 0x4E + Below(rng, 20));
    return location;
  }
  default:
    return Number(rng);
  }
}

// A byte value, mostly one the parser takes, in its several spellings.
std::string Byte(Rng &rng)
{
  if (Below(rng, 5) == 0)
    return Number(rng);
  char text[16];
  int v = static_cast<int>(Below(rng, 384)) - 128;
  if (v < 0 || Below(rng, 2))
    std::snprintf(text, sizeof text, "%d", v);
  else
    std::snprintf(text, sizeof text, Below(rng, 2) ? "0x%02X" : "0x%x", v);
  return text;
}

// [BANK:]REG, mostly near the edges of what the banks hold.
std::string Location(Rng &rng)
{
  if (Below(rng, 4) == 0)
    return Word(rng);
  char text[32];
  unsigned reg = Below(rng, 3) ? 0x4E + static_cast<unsigned>(Below(rng, 20)) : static_cast<unsigned>(Below(rng, 0x106));
  if (Below(rng, 3) == 0)
    std::snprintf(text, sizeof text, "0x%02X", reg);
  else
    std::snprintf(text, sizeof text, "%d:0x%02X", static_cast<int>(Below(rng, 11)) - 1, reg);
  return text;
}

// Lines of the scenario language, mostly well formed.
std::string RandomLines(Rng &rng)
{
  static const char *const chips[] = {"absent", "lm78", "w83782d", "W83782D", "lm79"};
  static const char *const gaps[] = {" ", " ", " ", "\t", "  ", " \t ", "\r", "\v", "\f"};
  std::string text;
  for (std::size_t lines = Below(rng, 12) + 1; lines > 0; lines--) {
    std::vector<std::string> words;
    switch (Below(rng, 6)) {
    case 0:
      words = {"chip", Pick(rng, chips)};
      break;
    case 1:
      words = {"vendor", Byte(rng), Byte(rng)};
      break;
    case 2:
      words = {"chipid", Byte(rng)};
      break;
    case 3:
      words = {"reg", Location(rng), Byte(rng)};
      break;
    case 4:
      words = {"seq", Location(rng)};
      for (std::size_t n = Below(rng, 4) + 1; n > 0; n--)
        words.push_back(Byte(rng));
      break;
    default:
      words = {Word(rng), Word(rng)};
      break;
    }
    if (Below(rng, 10) == 0)
      words.push_back(Word(rng));  // one word too many
    else if (Below(rng, 10) == 0)
      words.pop_back();  // one too few
    if (Below(rng, 6) == 0)
      text += Pick(rng, gaps);
    for (std::size_t i = 0; i < words.size(); i++)
      text += (i ? std::string(Pick(rng, gaps)) : "") + words[i];
    if (Below(rng, 5) == 0)
      text += std::string(" #") + Word(rng);
    if (Below(rng, 8) == 0)
      text += "\r";
    text += "\n";
  }
  if (Below(rng, 4) == 0)
    text.pop_back();  // no final line end
  return text;
}

std::vector<std::string> ShippedScenarios()
{
  std::vector<std::string> texts;
  for (const auto &entry : std::filesystem::directory_iterator(SCENARIO_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    texts.push_back(text.str());
  }
  return texts;
}

std::string Mutated(Rng &rng, const std::vector<std::string> &shipped)
{
  std::string text = shipped[Below(rng, shipped.size())];
  for (std::size_t edits = Below(rng, 4) + 1; edits > 0; edits--) {
    std::size_t at = Below(rng, text.size() + 1);
    switch (Below(rng, 6)) {
    case 0:  // a byte changed
      if (at < text.size())
        text[at] = static_cast<char>(Below(rng, 256));
      break;
    case 1:  // a word put in
      text.insert(at, (Below(rng, 2) ? " " : "") + Word(rng));
      break;
    case 2:  // a stretch taken out
      text.erase(at, Below(rng, 12));
      break;
    case 3:  // a line end put in or taken out
      if (at < text.size() && text[at] == '\n')
        text.erase(at, 1);
      else
        text.insert(at, "\n");
      break;
    case 4:  // cut off
      text.resize(at);
      break;
    default:  // another scenario's tail
      const std::string &other = shipped[Below(rng, shipped.size())];
      text = text.substr(0, at) + other.substr(Below(rng, other.size() + 1));
      break;
    }
  }
  return text;
}

struct Source {
  const char *name;
  unsigned seed;
  int cases;
};

const Source kSources[] = {
    {"random bytes", 1, 2000},
    {"random lines", 2, 3000},
    {"changed shipped scenarios", 3, 3000},
};

TEST(ScenarioFuzz, GeneratedTextsKeepEveryProperty)
{
  const std::vector<std::string> shipped = ShippedScenarios();
  ASSERT_FALSE(shipped.empty());
  for (const Source &source : kSources) {
    Rng rng(source.seed);
    int accepted = 0;
    for (int i = 0; i < source.cases; i++) {
      std::string text;
      if (source.seed == 1)
        text = RandomBytes(rng);
      else if (source.seed == 2)
        text = RandomLines(rng);
      else
        text = Mutated(rng, shipped);
      std::string problem = chipsim::CheckScenarioText(text);
      ASSERT_EQ(problem, "") << source.name << ", case " << i << " (seed " << source.seed << "):\n" << Shown(text);
      chipsim::Scenario s;
      std::string error;
      accepted += chipsim::ParseScenario(text, "x", s, error) ? 1 : 0;
    }
    // Both ways through the parser were taken, or the source tests little.
    if (source.seed != 1) {
      EXPECT_GT(accepted, 0) << source.name;
      EXPECT_LT(accepted, source.cases) << source.name;
    }
  }
}

TEST(ScenarioFuzz, EdgeTextsKeepEveryProperty)
{
  const std::string texts[] = {
      "",
      "\n\n\n",
      std::string("reg 0x28\0 150\n", 14),
      "reg 7:0x5F 255\nseq 7:0x50 -128 -1 0 255\n",
      "reg 8:0x50 1\n",
      "reg -1:0x50 1\n",
      "reg 1:0x4F 1\n",
      "reg 1:0x60 1\n",
      "reg :0x50 1\n",
      "reg 1: 1\n",
      "reg 0x100 1\n",
      "reg 0xFFFFFFFF 1\n",
      "reg 0x28 -129\n",
      "seq 0x27\n",
      "vendor 0x5C\n",
      "chip\n",
      "chip w83782d lm78\n",
      "reg 0x28 1\nseq 0x28 2 3\nreg 0x28 4\n",
      "seq 1:0x50 1\nseq 1:0x50 2\n",
      "#only a comment",
      "reg 0x28 150 # and a comment\r\n",
      std::string(100000, ' ') + "reg 0x28 1",
      "reg " + std::string(100000, '0') + " 1\n",
      std::string(20000, '\n') + "bogus\n",
  };
  for (const std::string &text : texts)
    EXPECT_EQ(chipsim::CheckScenarioText(text), "") << Shown(text.substr(0, 200));
}

} // namespace
