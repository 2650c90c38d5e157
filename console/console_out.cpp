#include "console_out.h"

#include "display_text.h"

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

namespace {

bool g_utf8 = false;

// The whole report fits; a buffer of our own spares the C library the
// look at the descriptor (fstat, a terminal ioctl) and the heap it would
// allocate one from. Written out at ConsoleFlush and ConsoleClose.
char g_stdoutBuffer[4096];

// errno of the first failed write to standard output, 0 while none failed.
int g_writeError = 0;

void NoteWriteError()
{
  if (g_writeError == 0)
    g_writeError = errno != 0 ? errno : EIO;
}

void Write(const char *bytes, size_t length)
{
  if (fwrite(bytes, 1, length, stdout) != length)
    NoteWriteError();
}

// The locale name setlocale(LC_CTYPE, "") goes by: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty, else "C".
const char *CtypeLocaleName()
{
  static const char *const VARIABLES[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char *variable : VARIABLES) {
    const char *value = getenv(variable);
    if (value != nullptr && *value != '\0')
      return value;
  }
  return "C";
}

// The codeset a locale name language[_territory][.codeset][@modifier]
// states, normalised the way the C library compares them: letters in lower
// case, digits kept, everything else dropped ("UTF-8" and "utf8" both give
// "utf8"). False when the name states none.
bool StatedCodeset(const char *name, char *codeset, size_t size)
{
  const char *dot = strchr(name, '.');
  if (dot == nullptr)
    return false;
  size_t n = 0;
  for (const char *p = dot + 1; *p != '\0' && *p != '@'; p++) {
    char c = *p;
    if (c >= 'A' && c <= 'Z')
      c = (char)(c - 'A' + 'a');
    else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      continue;
    if (n + 1 >= size)
      return false;
    codeset[n++] = c;
  }
  codeset[n] = '\0';
  return n > 0;
}

// Whether the console takes UTF-8. A locale name that states its codeset
// is taken at its word, so the answer needs no locale file and holds also
// when the named locale is not installed (setlocale would fall back to C,
// whose byte 0xF8 a UTF-8 terminal cannot show). Only a name without a
// codeset (an alias, a path) is looked up.
bool ConsoleIsUtf8()
{
  const char *name = CtypeLocaleName();
  if (strcmp(name, "C") == 0 || strcmp(name, "POSIX") == 0)
    return false;
  char codeset[32];
  if (strchr(name, '/') == nullptr && StatedCodeset(name, codeset, sizeof codeset))
    return strcmp(codeset, "utf8") == 0;
  if (setlocale(LC_CTYPE, "") == nullptr)
    return false;
  return strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

} // namespace

void ConsoleOpen()
{
  setvbuf(stdout, g_stdoutBuffer, _IOFBF, sizeof g_stdoutBuffer);
  g_utf8 = ConsoleIsUtf8();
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
  if (g_utf8) {
    char utf8[sizeof text * CP850_UTF8_MAX];
    Write(utf8, Cp850ToUtf8(text, length, utf8, sizeof utf8));
  } else {
    Write(text, length);
  }
}

void ConsoleFlush()
{
  if (fflush(stdout) != 0)
    NoteWriteError();
}

int ConsoleClose()
{
  ConsoleFlush();
  if (ferror(stdout))
    NoteWriteError();
  if (fclose(stdout) != 0)
    NoteWriteError();
  if (g_writeError == 0)
    return 0;
  // The reader went away (tavix | head): nothing to tell it, but the
  // report did not arrive.
  if (g_writeError != EPIPE)
    fprintf(stderr, "%s: cannot write the report: %s\n", program_invocation_short_name,
            strerror(g_writeError));
  return 1;
}
