// Code page 850 to UTF-8 for the toolkit, and FLTK label escaping.
#include "display_text.h"

#include "pm_internal.h"

// Reserves the widest result, CP850_UTF8_MAX bytes per character, then cuts the string to the
// length the conversion returns.
std::string PmCp850ToUtf8(std::string_view text)
{
  std::string out(text.size() * CP850_UTF8_MAX, '\0');
  out.resize(Cp850ToUtf8(text.data(), text.size(), out.data(), out.size()));
  return out;
}

// Doubles FLTK's own marks and turns the tilde into its mnemonic: ~Save & go becomes &Save && go.
std::string PmFltkLabel(std::string_view utf8, bool mnemonics)
{
  std::string out;
  out.reserve(utf8.size() + 2);
  for (char c : utf8) {
    if (c == '@') {
      out += "@@";
    } else if (mnemonics && c == '&') {
      out += "&&";
    } else if (mnemonics && c == '~') {
      out += '&';
    } else {
      out += c;
    }
  }
  return out;
}
