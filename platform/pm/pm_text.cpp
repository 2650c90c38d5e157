// Code page 850 to UTF-8 through glibc's iconv, and FLTK label escaping.
#include <iconv.h>

#include "pm_internal.h"

std::string PmCp850ToUtf8(std::string_view text)
{
  static iconv_t cd = iconv_open("UTF-8", "CP850");
  std::string out;
  if (cd == (iconv_t)-1) {
    // No converter installed: keep ASCII, mark the rest.
    for (char c : text) out += (static_cast<unsigned char>(c) < 0x80) ? c : '?';
    return out;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Every code page 850 character takes at most three bytes in UTF-8.
  out.resize(text.size() * 3);
  char *in = const_cast<char *>(text.data());
  size_t inLeft = text.size();
  char *dst = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == (size_t)-1) {
      // Code page 850 maps every byte, so this is only a damaged converter.
      ++in;
      --inLeft;
      if (outLeft > 0) {
        *dst++ = '?';
        --outLeft;
      }
    }
  }
  out.resize(out.size() - outLeft);
  return out;
}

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
