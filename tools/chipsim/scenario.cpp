/*
 * Turns scenario text into settings and puts them into a chip model. LoadScenario reads the file
 * and hands its text to ParseScenario, which splits each line into words and checks them through a
 * LineParser made for that line. The result is a plain Scenario that touches no chip until
 * ApplyScenario writes it to one, so a bad file leaves a running chip as it was. Failures come
 * back as false with a message in the caller's error string.
 */
#include "scenario.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace chipsim {

namespace {

using chipmodel::ChipType;

// Whole-word unsigned number, decimal or 0x hex, with an optional minus.
bool ParseNumber(const std::string &word, long &value)
{
  if (word.empty())
    return false;
  std::size_t pos = 0;
  bool negative = false;
  if (word[0] == '-') {
    negative = true;
    pos = 1;
  }
  int base = 10;
  // At least one character must follow the prefix. A bare "0x" therefore stays decimal and fails
  // at the 'x'.
  if (word.size() > pos + 2 && word[pos] == '0' && (word[pos + 1] == 'x' || word[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  // Refuses a lone "-" and, by allowing at most eight digits, keeps v at or below 0xFFFFFFFF,
  // which fits a 64-bit long. Leading zeros count towards the eight.
  if (pos >= word.size() || word.size() - pos > 8)
    return false;
  long v = 0;
  for (; pos < word.size(); pos++) {
    char c = word[pos];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    // For "0x2F", v goes from 0 to 2 and then to 2 * 16 + 15 = 47.
    v = v * base + digit;
  }
  value = negative ? -v : v;
  return true;
}

// Checks the words of one line and puts the file name and line number in front of each message. It
// keeps references to the name and the error string, so both must outlive it.
class LineParser {
public:
  LineParser(const std::string &name, int line, std::string &error) : name_(name), line_(line), error_(error) {}

  // The result is false in every case, so that a caller can report and leave with one return
  // statement.
  bool fail(const std::string &message)
  {
    error_ = name_ + ":" + std::to_string(line_) + ": " + message;
    return false;
  }

  bool byte(const std::string &word, std::uint8_t &out)
  {
    long v;
    if (!ParseNumber(word, v) || v < -128 || v > 255)
      return fail("bad value '" + word + "' (a byte: 0..255, 0x00..0xFF, or -128..-1)");
    // Masking gives negative numbers their two's complement byte: -1 becomes 255 and -128 becomes
    // 128.
    out = static_cast<std::uint8_t>(v & 0xFF);
    return true;
  }

  // [BANK:]REG
  bool location(const std::string &word, int &bank, std::uint8_t &reg)
  {
    std::string regWord = word;
    bank = 0;
    // "1:0x50" splits into bank 1 and register 0x50, while "0x28" has no colon and stays in bank
    // 0. An empty half, as in ":0x50", is refused by ParseNumber.
    std::size_t colon = word.find(':');
    if (colon != std::string::npos) {
      long b;
      if (!ParseNumber(word.substr(0, colon), b) || b < 0 || b >= chipmodel::kBanks)
        return fail("bad bank in '" + word + "' (0..7)");
      bank = static_cast<int>(b);
      regWord = word.substr(colon + 1);
    }
    long r;
    if (!ParseNumber(regWord, r) || r < 0 || r > 0xFF)
      return fail("bad register '" + regWord + "' (0x00..0xFF)");
    reg = static_cast<std::uint8_t>(r);
    if (bank != 0 && (reg < 0x50 || reg > 0x5F))
      return fail("register " + regWord + " is not banked: banks 1-7 hold only 0x50-0x5F");
    return true;
  }

private:
  const std::string &name_;
  int line_;
  std::string &error_;
};

} // namespace

// The match is exact, capitals included. An unknown word gives nullopt rather than a default,
// which leaves the wording of the error to the caller.
std::optional<ChipType> ParseChipType(const std::string &word)
{
  if (word == "absent")
    return ChipType::Absent;
  if (word == "lm78")
    return ChipType::Lm78;
  if (word == "w83782d")
    return ChipType::W83782d;
  return std::nullopt;
}

const char *ChipTypeName(ChipType type)
{
  switch (type) {
  case ChipType::Absent:
    return "absent";
  case ChipType::Lm78:
    return "lm78";
  case ChipType::W83782d:
    return "w83782d";
  }
  return "?";
}

bool ParseScenario(const std::string &text, const std::string &name, Scenario &out, std::string &error)
{
  // Settings collect in a local that is moved to out only after the last line has parsed, so a
  // failure leaves out untouched.
  Scenario scenario;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so that the number in a message matches the line in the
    // file.
    number++;
    if (std::size_t hash = line.find('#'); hash != std::string::npos)
      line.erase(hash);
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string w; fields >> w;)
      words.push_back(w);
    // Also protects words[0] below, which needs at least one word.
    if (words.empty())
      continue;

    LineParser p(name, number, error);
    const std::string &key = words[0];
    std::size_t args = words.size() - 1;
    if (key == "chip") {
      if (args != 1)
        return p.fail("'chip' takes one word: absent, lm78 or w83782d");
      auto type = ParseChipType(words[1]);
      if (!type)
        return p.fail("unknown chip '" + words[1] + "' (absent, lm78 or w83782d)");
      scenario.chip = *type;
    } else if (key == "vendor") {
      if (args != 2)
        return p.fail("'vendor' takes two bytes: the high and the low half of the vendor ID");
      std::uint8_t high, low;
      // Both bytes are checked before either is stored, so the two halves are set together.
      // ApplyScenario relies on this when it tests only vendorHigh.
      if (!p.byte(words[1], high) || !p.byte(words[2], low))
        return false;
      scenario.vendorHigh = high;
      scenario.vendorLow = low;
    } else if (key == "chipid") {
      if (args != 1)
        return p.fail("'chipid' takes one byte");
      std::uint8_t id;
      if (!p.byte(words[1], id))
        return false;
      scenario.chipId = id;
    } else if (key == "reg") {
      if (args != 2)
        return p.fail("'reg' takes a register and one byte: reg [BANK:]REG VALUE");
      Scenario::Register r{};
      if (!p.location(words[1], r.bank, r.reg) || !p.byte(words[2], r.value))
        return false;
      // A fixed value replaces an earlier sequence for the same register.
      std::erase_if(scenario.sequences,
                    [&](const Scenario::Sequence &s) { return s.bank == r.bank && s.reg == r.reg; });
      // Earlier entries for the same register stay in the list; ApplyScenario goes through them in
      // file order, so the latest comes last.
      scenario.registers.push_back(r);
    } else if (key == "seq") {
      if (args < 2)
        return p.fail("'seq' takes a register and at least one byte: seq [BANK:]REG VALUE...");
      Scenario::Sequence s{};
      if (!p.location(words[1], s.bank, s.reg))
        return false;
      // Values start at the third word. The check on args ensures at least one, so no stored
      // sequence is empty.
      for (std::size_t i = 2; i < words.size(); i++) {
        std::uint8_t v;
        if (!p.byte(words[i], v))
          return false;
        s.values.push_back(v);
      }
      // Only older sequences need removing. An earlier fixed value may stay, because ApplyScenario
      // sets sequences after registers.
      std::erase_if(scenario.sequences,
                    [&](const Scenario::Sequence &old) { return old.bank == s.bank && old.reg == s.reg; });
      scenario.sequences.push_back(std::move(s));
    } else {
      return p.fail("unknown setting '" + key + "' (chip, vendor, chipid, reg or seq)");
    }
  }
  out = std::move(scenario);
  return true;
}

bool LoadScenario(const std::string &path, Scenario &out, std::string &error)
{
  // Only a plain file: a FIFO would block the open or the read until some
  // writer came, a device could answer forever (/dev/zero) or act on being
  // opened, and a folder reads as an empty board. Looked at before the open,
  // and again on the open file in case it was replaced in between; the open
  // itself does not wait for a FIFO's writer.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    error = path + ": cannot read: " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + ": not a regular file";
    return false;
  }
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot read: " + std::strerror(errno);
    return false;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = path + ": not a regular file";
    return false;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      // The message is built before close(), which could change errno.
      error = path + ": cannot read: " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0)
      break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  // The path serves as the name, so parse errors read "PATH:LINE: message".
  return ParseScenario(text, path, out, error);
}

void ApplyScenario(const Scenario &scenario, ChipType type, chipmodel::ChipModel &chip)
{
  // The reset has to come first, or it would wipe the settings made below.
  chip.reset(type);
  chip.setRecording(false);
  if (scenario.vendorHigh)
    chip.setVendorId(*scenario.vendorHigh, *scenario.vendorLow);
  if (scenario.chipId)
    chip.setChipId(*scenario.chipId);
  for (const auto &r : scenario.registers)
    chip.setReg(r.bank, r.reg, r.value);
  // Sequences go last, so a seq line overrides an earlier reg line. For the opposite order in the
  // file, ParseScenario has already dropped the sequence.
  for (const auto &s : scenario.sequences)
    chip.setSequence(s.bank, s.reg, s.values);
}

} // namespace chipsim
