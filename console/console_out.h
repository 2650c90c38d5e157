// Formatted output to the console in the console's own character set.
//
// The report texts are written in code page 850, where the degree sign is
// byte 0xF8. On a UTF-8 console every line is converted (0xF8 becomes
// U+00B0); in every other locale the bytes go out as they are.
#pragma once

// Chooses the conversion from the locale of the environment (LC_CTYPE).
void ConsoleOpen();

// printf to standard output, converted as ConsoleOpen chose.
void ConsolePrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
