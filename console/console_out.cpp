#include "console_out.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace {

iconv_t g_toConsole = (iconv_t)-1;

void WriteConverted(char *text, size_t length)
{
  char out[4 * 512];
  char *in = text;
  while (length > 0) {
    char *dst = out;
    size_t room = sizeof out;
    size_t rc = iconv(g_toConsole, &in, &length, &dst, &room);
    fwrite(out, 1, (size_t)(dst - out), stdout);
    if (rc == (size_t)-1 && dst == out) {
      // Unconvertible byte: pass it through rather than lose it.
      fputc(*in, stdout);
      in++;
      length--;
    }
  }
}

// Without the C library's CP850 converter (a stripped-down installation) a
// UTF-8 console still gets its degree sign; the rest of the text is ASCII.
bool g_degreeOnly = false;

void WriteDegreeOnly(const char *text, size_t length)
{
  for (size_t i = 0; i < length; i++) {
    if ((unsigned char)text[i] == 0xF8)
      fputs("\xC2\xB0", stdout);
    else
      fputc(text[i], stdout);
  }
}

} // namespace

void ConsoleOpen()
{
  setlocale(LC_CTYPE, "");
  if (strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
    g_toConsole = iconv_open("UTF-8", "CP850");
    g_degreeOnly = g_toConsole == (iconv_t)-1;
  }
}

void ConsolePrintf(const char *format, ...)
{
  char text[512];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0)
    return;
  size_t length = (size_t)n < sizeof text ? (size_t)n : sizeof text - 1;
  if (g_toConsole != (iconv_t)-1)
    WriteConverted(text, length);
  else if (g_degreeOnly)
    WriteDegreeOnly(text, length);
  else
    fwrite(text, 1, length, stdout);
}
