// Shared inside the window layer.
#pragma once

#include <string>
#include <string_view>

// Code page 850 bytes as UTF-8.
std::string PmCp850ToUtf8(std::string_view text);
// A label for FLTK: "@" escaped; with `mnemonics`, "~x" becomes FLTK's "&x"
// and a literal "&" is escaped.
std::string PmFltkLabel(std::string_view utf8, bool mnemonics);
