// Prints one raw entry of pmtavix's profile ("TAVIX" in the user profile, as
// $USER_INI selects it) as its length and its value as a 32-bit word, for
// the end-to-end test to check what the program saved.
#include "pm.h"

#include <cstdio>

int main(int argc, char **argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: profile_entry KEY\n");
    return 2;
  }
  ULONG value = 0;
  ULONG length = sizeof value;
  if (!PrfQueryProfileData(HINI_USERPROFILE, "TAVIX", argv[1], &value, &length))
    return 1;
  std::printf("%u %u\n", (unsigned)length, (unsigned)value);
  return 0;
}
