// The property every edit of the profile text keeps, shared by the seeded
// random-input test and the libFuzzer target: parsing gives back every byte,
// an edit changes only its own lines, and the result reads as the edit says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ProfileEdit {
  enum Kind { Set, Erase, EraseApp } kind = Set;
  std::string app, key, value;
};

// Empty when the property holds, else what broke it.
std::string CheckProfileEdit(std::string_view text, const ProfileEdit &edit);

// The edit a fuzzer's input asks for: its first bytes choose the edit, the
// rest is the file's text.
ProfileEdit ProfileEditFromBytes(const std::uint8_t *data, std::size_t size, std::string_view &text);
