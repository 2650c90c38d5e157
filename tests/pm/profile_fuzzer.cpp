// libFuzzer target for the profile parser: the input's first bytes choose an
// edit, the rest is the file. A crash, or an edit that changes a line that is
// not its own, stops the fuzzer with the input that shows it.
#include <cstdio>
#include <cstdlib>

#include "profile_edit_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  std::string_view text;
  ProfileEdit edit = ProfileEditFromBytes(data, size, text);
  std::string broken = CheckProfileEdit(text, edit);
  if (!broken.empty()) {
    std::fprintf(stderr, "%s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
