// Prints one raw entry of pmtavix's profile ("TAVIX" in the user profile, as
// $USER_INI selects it) as its length and its value as a 32-bit word, for
// the end-to-end tests to check what the program saved; with a value,
// stores that word instead, for a test to start the program with it.
#include "pm.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: profile_entry KEY [VALUE]\n");
    return 2;
  }
  ULONG value = 0;
  if (argc == 3) {
    value = (ULONG)std::strtoul(argv[2], nullptr, 0);
    return PrfWriteProfileData(HINI_USERPROFILE, "TAVIX", argv[1], &value, sizeof value) ? 0 : 1;
  }
  ULONG length = sizeof value;
  if (!PrfQueryProfileData(HINI_USERPROFILE, "TAVIX", argv[1], &value, &length))
    return 1;
  std::printf("%u %u\n", (unsigned)length, (unsigned)value);
  return 0;
}
