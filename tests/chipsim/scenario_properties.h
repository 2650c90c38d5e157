// What must hold for any text handed to the scenario parser, whatever its
// bytes: shared by the seeded random-input test and the libFuzzer target.
#pragma once

#include <string>

namespace chipsim {

// Parses `text` and checks the result: a rejected text leaves the output
// alone and names a line of the text; an accepted one holds only values the
// chip can take, applies to every chip type, survives being written out and
// read back unchanged, and parses the same with a comment after every line.
// Returns "" when all holds, else what broke.
std::string CheckScenarioText(const std::string &text);

} // namespace chipsim
