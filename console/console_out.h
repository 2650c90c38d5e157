// Formatted output to the console in the console's own character set.
//
// The report texts are written in code page 850, where the degree sign is
// byte 0xF8. On a UTF-8 console every line is converted (0xF8 becomes
// U+00B0) by the display-text table; in every other locale the bytes go out
// as they are.
#pragma once

// Chooses the conversion from the locale the environment names for LC_CTYPE.
void ConsoleOpen();

// printf to standard output, converted as ConsoleOpen chose.
void ConsolePrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Writes out what is buffered, so that a line written to standard error next
// comes after it also when both go to one pipe.
void ConsoleFlush();

// Flushes and closes standard output and returns the exit status: 0 when
// the whole report was written; 1 after a write error, with one line on
// stderr, or without a line when the reader of a pipe has gone (EPIPE, seen
// only when SIGPIPE is ignored; otherwise that signal ends the program, as
// it ends any filter).
int ConsoleClose();
