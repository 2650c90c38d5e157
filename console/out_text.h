// A text assembled in memory before it is written out in one piece.
#pragma once

#include <cstddef>

struct OutText {
  char data[8192];
  size_t length;
  bool overflow;  // something did not fit; the text is incomplete
};

void OutClear(OutText *text);

// printf, appended to the text.
void OutPrintf(OutText *text, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Volts as the shortest decimal of at most four places: every register
// value times its factor is exact at four places (the factors have four),
// so this is the reading itself, without the binary fraction's tail.
void FormatVolts(char *text, size_t size, double volts);
