/*
 * Builds a text in one fixed buffer; OutClear must run first, because length tells OutPrintf where
 * the next piece goes.
 */
#include "out_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void OutClear(OutText *text)
{
  text->length = 0;
  text->overflow = false;
  text->data[0] = '\0';
}

void OutPrintf(OutText *text, const char *format, ...)
{
  size_t room = sizeof text->data - text->length;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text->data + text->length, room, format, args);
  va_end(args);
  // A result equal to room has already lost its last character to the terminator, so the partial
  // piece is cut off whole.
  if (n < 0 || (size_t)n >= room) {
    text->overflow = true;
    text->data[text->length] = '\0';
    return;
  }
  text->length += (size_t)n;
}

void FormatVolts(char *text, size_t size, double volts)
{
  snprintf(text, size, "%.4f", volts);
  char *end = text + strlen(text);
  // 12.0000 loses its zeros here and its point below, giving 12.
  while (end > text && end[-1] == '0')
    *--end = '\0';
  if (end > text && end[-1] == '.')
    *--end = '\0';
  // A zero reading on a negative rail is -0.0 in floating point.
  if (strcmp(text, "-0") == 0)
    snprintf(text, size, "0");
}
